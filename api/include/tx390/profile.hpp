#pragma once
/**
 * @file profile.hpp
 * @brief The stage profile: one TOML file that says which board drives a stage and, per axis,
 * its name, unit, soft limits, maxima, chip settings and homing.
 *
 * A profile is read with load_profile() or parse_profile(), which check the whole file and
 * throw ProfileError naming the first fault; a Profile that exists is valid. Its AxisProfile
 * converts between the axis's unit and the chip's counts and checks targets, velocities and
 * accelerations against the profile's limits, throwing LimitError whose message names the
 * axis, the limit and the unit. write_profile() turns a Profile back into TOML text.
 *
 * The file (`schema = 1`; examples/stage.toml is a commented stage):
 * @code{.toml}
 * schema = 1
 * [board]
 * generation = "c"          # "c", "b" or "a"
 * bus = "hw"                # "hw", "sim" or "none" (default "hw")
 * base = 0x210              # base port, 0 to 65535 (default 528)
 * [[axis]]
 * number = 1                # 1 to 4
 * name = "x"                # a letter, then letters, digits, "_", "-"
 * unit = "mm"
 * counts_per_unit = 2000
 * max_velocity = 40         # unit/s
 * max_acceleration = 400    # unit/s^2
 * velocity = 20             # optional: the velocity setting (SV) to load, at most the maximum
 * acceleration = 200        # optional: the acceleration setting (SA) to load
 * preset = 3                # optional: InitStage's type (axdrv_c): 1 to 5 or 15
 * amplifier = "SOH"         # optional: "SOH" or "SOP"
 * limit_switches = true     # optional: LE (true) or LD (false)
 * limits = { min = -5.0, max = 145.0 }   # soft limits, in the unit
 * gains = { p = 250, i = 30, d = 700 }   # optional, each optional: DP, DI, DD, 0 to 65535
 * registers = { DL = 2000 } # optional: DF DL SPE SIM SMA SMO RTI (0 to 65535), SB (32-bit)
 * homing = { direction = "negative", offset = 1.0 }  # optional: FEN/FEP, then offset (unit)
 * @endcode
 *
 * @par Threads
 * A Profile is a value: reading it from several threads at once is safe.
 */

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tx390/generations.hpp"

namespace tx390 {

/** The schema version this reader reads and the writer writes. */
inline constexpr int profile_schema = 1;

/** A profile that cannot be read: a file that cannot be opened, text that is not TOML, or a
 * value the schema does not allow. */
class ProfileError : public std::runtime_error {
  public:
    /** @param source the file name (or what the text came from)
     *  @param problem what is wrong, beginning with the key: "board.base: must be in 0..65535,
     *                 not 70000" */
    ProfileError(std::string source, std::string problem);
    /** @return the file name or other source given to the reader. */
    const std::string& source() const noexcept { return source_; }
    /** @return what is wrong, without the source; the same text as the Python package's. */
    const std::string& problem() const noexcept { return problem_; }

  private:
    std::string source_;
    std::string problem_;
};

/** A value that a profile's limits refuse (a target outside the soft limits, a velocity above
 * the maximum, a unit that is not the axis's). The message names the axis, the limit and the
 * unit: `axis x (1): target 150.5 mm is above the soft limit max = 145 mm`. */
class LimitError : public std::out_of_range {
  public:
    /** @param message the whole message
     *  @param limit   the name of the limit as the profile spells it ("limits.max",
     *                 "max_velocity", "unit", ...) */
    LimitError(const std::string& message, std::string limit);
    /** @return the limit that refused the value, as the profile's key ("limits.min",
     * "limits.max", "max_velocity", "max_acceleration", "unit"), "0" for a velocity or acceleration
     * that is not above 0, or "counts" for a value that no 32-bit count holds. */
    const std::string& limit() const noexcept { return limit_; }

  private:
    std::string limit_;
};

/** The soft limits of an axis, in its unit: every target lies in [min, max]. */
struct SoftLimits {
    double min = 0;  ///< the lowest target, in the unit
    double max = 0;  ///< the highest target, in the unit
    /** @return whether every member is equal. */
    bool operator==(const SoftLimits&) const = default;
};

/** The three servo gains, in the chip's raw units; each is optional (absent: not set). */
struct Gains {
    std::optional<int32_t> p;  ///< proportional gain (DP; read back with GP)
    std::optional<int32_t> i;  ///< integral gain (DI; read back with GI)
    std::optional<int32_t> d;  ///< derivative gain (DD; read back with GD)
    /** @return whether every member is equal. */
    bool operator==(const Gains&) const = default;
};

/** How the axis finds its reference: an edge search in one direction, then a move by the
 * offset from the edge. */
struct Homing {
    /** The search's direction: positive is the text command FEP, negative FEN. */
    enum class Direction { positive, negative };
    Direction direction = Direction::positive;  ///< the direction the search moves in
    double offset = 0;  ///< where to stand after the search, from the edge, in the unit
    /** @return whether every member is equal. */
    bool operator==(const Homing&) const = default;
};

/** A chip setting of an axis that a profile may hold, and how the chip keeps it. */
struct ChipSetting {
    std::string_view key;   ///< the key in the profile ("velocity", "gains.p", "registers.DF")
    std::string_view set;   ///< the text command that sets it ("SV", "DP", "DF")
    std::string_view read;  ///< the text command that reads it back; empty: the chip cannot
    bool is_signed;         ///< a signed 32-bit value (else 0 to 65535, or a unit value)
};

/** @return every chip setting of an axis that a profile holds, in the order the writer writes
 * them; those with an empty `read` cannot be read back from the chip. */
std::span<const ChipSetting> chip_settings() noexcept;

/** @return the register settings (`registers.<command>`) a profile may hold, by their text
 * command. */
std::span<const std::string_view> register_commands() noexcept;

/** One axis of the stage. */
struct AxisProfile {
    /** The amplifier output mode (text commands SOH and SOP). */
    enum class Amplifier { SOH, SOP };

    int number = 1;                      ///< the board's axis number, 1 to 4
    std::string name;                    ///< the axis's name ("x")
    std::string unit;                    ///< the unit of positions ("mm", "deg")
    double counts_per_unit = 1;          ///< encoder counts per unit, above 0
    SoftLimits limits;                   ///< the soft limits, in the unit
    double max_velocity = 0;             ///< the highest velocity, unit/s
    double max_acceleration = 0;         ///< the highest acceleration, unit/s^2
    std::optional<double> velocity;      ///< the velocity setting to load (SV), unit/s
    std::optional<double> acceleration;  ///< the acceleration setting to load (SA), unit/s^2
    std::optional<int> preset;           ///< InitStage's preset type (1 to 5 or 15), axdrv_c
    std::optional<Amplifier> amplifier;  ///< SOH or SOP; the chip cannot read it back
    std::optional<bool> limit_switches;  ///< LE (true) or LD (false); cannot be read back
    Gains gains;                         ///< the servo gains
    std::map<std::string, int32_t, std::less<>> registers;  ///< by text command: "DL" -> 2000
    std::optional<Homing> homing;  ///< the homing method, if the stage has one

    /** @return whether every member is equal. */

    bool operator==(const AxisProfile&) const = default;

    /** The position in counts of a position in the unit, rounded to the nearest count.
     * @param position the position, in the unit. @return the counts.
     * @throws LimitError when it is not a finite number or no 32-bit count holds it. */
    int32_t to_counts(double position) const;
    /** @param counts a position in counts. @return the position in the unit. */
    double to_units(int64_t counts) const;
    /** A velocity in unit/s as counts/s (SV, set_vel), rounded.
     * @param velocity the velocity, unit/s. @return counts/s.
     * @throws LimitError (max_velocity) when it is above the maximum, ("0") when it is not
     *         above 0. */
    int32_t velocity_to_counts(double velocity) const;
    /** An acceleration in unit/s^2 as the chip's acceleration value (SA, set_acc: units of
     * 2500 counts/s^2), rounded.
     * @param acceleration the acceleration, unit/s^2. @return the chip's value.
     * @throws LimitError (max_acceleration) when it is not above 0, above the maximum, or so
     *         small that it rounds to 0. */
    int32_t acceleration_to_chip(double acceleration) const;

    /** @param target the target, in the unit.
     * @throws LimitError (limits.min, limits.max) when it lies outside the soft limits. */
    void check_target(double target) const;
    /** The same for a target in counts (the text language's moves).
     * @param target the target, in counts.
     * @throws LimitError naming the limit, the target given in counts and in the unit. */
    void check_target_counts(int64_t target) const;
    /** @param velocity a velocity, counts/s.
     * @throws LimitError (max_velocity) when it is above the maximum. */
    void check_velocity_counts(int64_t velocity) const;
    /** @param unit the unit a value was given in.
     * @throws LimitError (unit) when it is not the axis's unit: a value in another unit must
     *         not be taken as one in this. */
    void check_unit(std::string_view unit) const;
    /** @return "x (1)": how the messages name the axis. */
    std::string label() const;
};

/** The board the stage is wired to. */
struct BoardProfile {
    /** The backend behind the ports, as TX390_BUS names it. */
    enum class Bus { hw, sim, none };
    char generation = kNewestGeneration.letter;  ///< the library generation: 'c', 'b' or 'a'
    Bus bus = Bus::hw;                           ///< the backend
    uint16_t base = 528;                         ///< the board's base port
    /** @return whether every member is equal. */
    bool operator==(const BoardProfile&) const = default;
};

/** A whole stage profile. */
struct Profile {
    int schema = profile_schema;    ///< the schema version read (always profile_schema)
    BoardProfile board;             ///< the board
    std::vector<AxisProfile> axes;  ///< the axes, in the file's order, 1 to 4 of them

    /** @return whether every member is equal. */

    bool operator==(const Profile&) const = default;

    /** @param name an axis name. @return the axis of that name, or nullptr. */
    const AxisProfile* find(std::string_view name) const noexcept;
    /** @param number a board axis number.
     * @return the axis of that number, or nullptr (an axis the profile does not name). */
    const AxisProfile* find(int number) const noexcept;
    /** @param name an axis name. @return the axis of that name.
     * @throws LimitError (limit "name") naming the axes there are. */
    const AxisProfile& axis(std::string_view name) const;
};

/** Reads and checks a profile file.
 * @param path the file. @return the profile.
 * @throws ProfileError (source: the path) for a file that cannot be read or is not valid. */
Profile load_profile(const std::filesystem::path& path);
/** Reads and checks a profile from its text.
 * @param text   the TOML text
 * @param source what the text came from, for the error's source
 * @return the profile.
 * @throws ProfileError */
Profile parse_profile(std::string_view text, std::string_view source = "profile");
/** @param profile a profile.
 * @return the profile as TOML text, which parse_profile() reads back into an equal Profile. */
std::string write_profile(const Profile& profile);

/** @param bus a bus. @return its TX390_BUS value ("hw", "sim", "none"). */
std::string_view bus_name(BoardProfile::Bus bus) noexcept;

}  // namespace tx390
