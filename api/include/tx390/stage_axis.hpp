// An axis of a stage profile, in the profile's unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tx390/board.hpp"
#include "tx390/profile.hpp"

/** @file
 * StageAxis: an axis of a Board made from a stage profile (Board(const Profile&, BoardOptions),
 * Board::axis(std::string_view)), whose positions are in the profile's unit, velocities in
 * unit/s and accelerations in unit/s². Every value is checked against the profile before
 * anything that moves or sets the axis reaches the bus: a target outside the soft limits, a
 * velocity or acceleration above its maximum, or a value given in another unit throws
 * LimitError naming the limit, and nothing is sent. */

namespace tx390 {

/** One axis of the board's profile, in its unit. Cheap to copy; it holds its board. The names
 * are those of the Python package's tx390.stage.StageAxis. */
class StageAxis {
  public:
    /** @param axis the board's axis. @param profile its profile (its number is axis's). */
    StageAxis(Axis axis, AxisProfile profile)
        : axis_(std::move(axis)), profile_(std::move(profile)) {}

    /** @return the board's axis number. */
    int number() const noexcept { return axis_.number(); }
    /** @return the axis's name in the profile ("x"). */
    const std::string& name() const noexcept { return profile_.name; }
    /** @return the unit of its positions ("mm"; velocities unit/s, accelerations unit/s²). */
    const std::string& unit() const noexcept { return profile_.unit; }
    /** @return its profile: limits, maxima, counts per unit. */
    const AxisProfile& profile() const noexcept { return profile_; }
    /** @return the same axis in counts, unchecked. */
    const Axis& counts() const noexcept { return axis_; }

    /** Starts a move to a position and returns (wait() waits).
     * @param position the target, in the unit. @param unit the unit it is given in; unset: the
     *        axis's. @throw LimitError (limits.min, limits.max, unit, counts), nothing sent. */
    void move_to(double position, std::optional<std::string_view> unit = std::nullopt) const;
    /** Starts a move by a distance from the axis's present target.
     * @param distance the distance, in the unit. @param unit as move_to().
     * @throw LimitError as move_to(), for the target the move would reach. */
    void move_by(double distance, std::optional<std::string_view> unit = std::nullopt) const;
    /** Sets the velocity of its moves (SV).
     * @param velocity unit/s. @param unit the position unit it is given in; unset: the axis's.
     * @throw LimitError (max_velocity, "0", unit) when it is above the maximum, not above 0,
     *        or given in another unit. */
    void set_velocity(double velocity, std::optional<std::string_view> unit = std::nullopt) const;
    /** Sets the acceleration of its moves (SA).
     * @param acceleration unit/s². @param unit as set_velocity().
     * @throw LimitError (max_acceleration, "0", unit) when it is above the maximum, too small
     *        for the chip's steps of 2500 counts/s², not above 0, or given in another unit. */
    void set_acceleration(double acceleration,
                          std::optional<std::string_view> unit = std::nullopt) const;

    /** @return the actual position, in the unit. */
    double position() const;
    /** @return the target position, in the unit. */
    double target() const;
    /** Waits until the axis is at rest (Axis::wait()). @param limits the limits.
     * @return what ended it. */
    [[nodiscard]] WaitResult wait(const Limits& limits = no_limits) const {
        return axis_.wait(limits);
    }
    /** Stops smoothly where the axis is (Axis::stop()). */
    void stop() const { axis_.stop(); }

  private:
    void check_unit(std::optional<std::string_view> unit) const;

    Axis axis_;
    AxisProfile profile_;
};

/** Why the board's profile refuses a text command line: a move (MA, MR, GH) to a target outside
 * an addressed axis's soft limits, in counts (MR from the axis's target, TT), or a velocity (SV)
 * above its maximum. Only reads: what tools check before they send a line of the text language.
 * @param board the board. @param line the line.
 * @return the LimitError's text; "" when the limits allow the line, when the board has no
 *         profile, or when no 32-bit number holds its value (the library refuses such a line). */
std::string limits_refusal(const Board& board, const std::string& line);
/** The same for a vector move. @param board the board. @param move the move.
 * @param absolute VectorA (else VectorR, from the axes' targets). @return as above. */
std::string limits_refusal(const Board& board, const VectorMove& move, bool absolute);

}  // namespace tx390
