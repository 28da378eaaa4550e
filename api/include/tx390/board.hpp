// A board on one generation of the library, and its axes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tx390/driver.hpp"
#include "tx390/errors.hpp"

/** @file
 * Board and Axis: the board on one generation of the library, text commands with the tools'
 * strictness, and the axes' positions, status, settings, moves, waits and edge search. */

namespace tx390 {

/** The backend behind the ports, as TX390_BUS names it. */
enum class Bus {
    hardware,   ///< "hw", the library's default
    simulated,  ///< "sim", the simulated board
    absent,     ///< "none", a board that is absent
};

/** @param name a TX390_BUS value: "hw", "sim" or "none".
 * @return its bus; std::nullopt for any other text. */
std::optional<Bus> bus_named(std::string_view name) noexcept;

/** How a Board loads its library. Each set member becomes the environment variable the library
 * reads when it loads (TX390_BUS, TX390_SIM, TX390_TRACE); unset ones leave the environment as
 * it is. A library already loaded in the process keeps the configuration it was loaded with. */
struct BoardOptions {
    std::optional<Bus> bus;               ///< TX390_BUS
    std::optional<std::string> scenario;  ///< TX390_SIM, "mode=fast;axes=2"
    std::optional<std::string> trace;     ///< TX390_TRACE, the bus trace file
    /** The base port, given to Set_BaseAddress right after the load (the library counted the
     * axes at 528 then, and keeps that count); unset: 528. */
    std::optional<int> base;
    std::string library_directory;  ///< where Driver::load() looks first; empty: beside the program
};

/** The limits of a wait or an edge search: a time and a stop request. Both unset: no limit. */
struct Limits {
    /** How long it may run; std::nullopt: without limit. */
    std::optional<std::chrono::milliseconds> timeout;
    /** A stop request that ends it early. */
    std::stop_token stop;

    /** @param timeout how long. @return limits of that time alone. */
    static Limits after(std::chrono::milliseconds timeout) { return {timeout, {}}; }
    /** @param stop the stop request. @return limits of that request alone. */
    static Limits until(std::stop_token stop) { return {std::nullopt, std::move(stop)}; }
};

/** No limits: the default of the calls that take them, made once instead of at every call. */
inline const Limits no_limits{};

/** What ended a wait or an edge search. */
enum class WaitResult {
    done,            ///< its condition held: the axis came to rest, the edge was found
    timed_out,       ///< Limits::timeout ran out
    stop_requested,  ///< Limits::stop was requested
};

/** What a text command did, failed or not (Board::run()). */
struct Reply {
    std::string line;      ///< the line as given
    std::string report;    ///< the library's report ("" when the line was not sent)
    int error_status = 0;  ///< the code left after it (0: none; always 0 in axdrv_a)
    std::string refused;   ///< why the line was not sent (why_not_as_typed()); "" when sent
    WaitResult ended = WaitResult::done;  ///< timed_out or stop_requested when Limits canceled it
    std::string stop_line;                ///< the stop sent after a canceled wait ("1ST"), else ""
    /** The stop's failure (its report or code), "" when it succeeded or none was sent. */
    std::string stop_failure;

    /** @return whether the line was refused, its report is a failure report
     *  (axdrv_report_is_error()) or it left a code. */
    bool failed() const;
    /** What failed, for a message: the report, with "; error status N: <text>" when a code
     * was left too, or "error status N: <text>" alone; "" when nothing failed. Refusal, limits
     * and the stop are the caller's to tell (they have fields of their own). @return the text. */
    std::string failure() const;
};

/** An axis's status word (get_stat), its bits by name. */
struct Status {
    uint16_t word = 0;  ///< the word as the chip reads it
    /** @return bit 0: motion complete (the older chip's at-rest bit). */
    bool motion_complete() const noexcept { return (word & 0x0001) != 0; }
    /** @return bit 3: the reference edge was captured. */
    bool reference_captured() const noexcept { return (word & 0x0008) != 0; }
    /** @return bit 5: the positive limit switch was hit. */
    bool positive_limit_hit() const noexcept { return (word & 0x0020) != 0; }
    /** @return bit 6: the negative limit switch was hit. */
    bool negative_limit_hit() const noexcept { return (word & 0x0040) != 0; }
    /** @return bit 8: the motor is on. */
    bool motor_on() const noexcept { return (word & 0x0100) != 0; }
    /** @return bit 10: in motion (the newer chip's). */
    bool in_motion() const noexcept { return (word & 0x0400) != 0; }
};

/** A straight-line move of two axes (Board::vector_move()). */
struct VectorMove {
    int axis1 = 1;         ///< the first axis (axdrv_a: 1 only)
    int axis2 = 2;         ///< the second axis (axdrv_a: 2 only)
    int32_t value1 = 0;    ///< target or distance of axis1, in counts
    int32_t value2 = 0;    ///< target or distance of axis2, in counts
    int32_t velocity = 0;  ///< the path velocity, counts/s
    /** The path acceleration (SA units); axdrv_c only, which needs it. */
    std::optional<int32_t> acceleration;
};

class Axis;
class StageAxis;
struct Profile;

/** A board on one generation of the library. Owns its Driver (shared); copies are cheap and
 * share it. Constructing one moves nothing; nothing in this class moves an axis unless a
 * command given moves it, except the stop after a canceled wait (Board::run()). */
class Board {
  public:
    /** Loads the generation with the options (see BoardOptions).
     * @param generation the generation. @param options how.
     * @throw std::runtime_error when the library cannot be loaded. */
    explicit Board(Generation generation, const BoardOptions& options = {});
    /** A board on a driver already at hand (the linked one, tx390/linked_driver.hpp).
     * @param driver the driver. @param base the base port for Set_BaseAddress; unset: 528. */
    explicit Board(std::shared_ptr<Driver> driver, std::optional<int> base = std::nullopt);
    /** A board as a stage profile names it (its [board]: generation, bus, base), whose axes
     * the profile names move in their units (axis(std::string_view), tx390/stage_axis.hpp).
     * What the options set wins over the profile's board, and so does a bus that TX390_BUS
     * sets (a session on the simulated board stays on it).
     * @param profile the profile. @param options how, beyond the profile.
     * @throw std::runtime_error when the library cannot be loaded. */
    explicit Board(const Profile& profile, const BoardOptions& options = {});

    /** @return the driver. */
    const Driver& driver() const noexcept { return *driver_; }
    /** @return the shared driver. */
    const std::shared_ptr<Driver>& shared_driver() const noexcept { return driver_; }
    /** @return the generation. */
    Generation generation() const noexcept { return driver_->generation(); }
    /** @return the base port the board is addressed at. */
    int base() const noexcept { return base_; }
    /** @return whether the simulated board drives the bus (TX390_BUS=sim when it was made). */
    bool simulated() const noexcept { return simulated_; }
    /** @return the ErrorStatus the library held when the board was made (what its load-time
     *  step met; std::nullopt in axdrv_a). The board then clears it. */
    std::optional<int> load_error_status() const noexcept { return load_error_; }

    /** Whether a board answers at the base address (Board_Installed: it writes a test value
     * into the selected axis's gain register and restores it; for axdrv_a, which does not
     * restore it, this does). @return true when it answers. */
    bool answers() const;
    /** @return the board's status byte (bit 7 ready, bits 0 to 3 the reference inputs). */
    int status_byte() const;
    /** @return ErrorStatus now; std::nullopt in axdrv_a. */
    std::optional<int> error_status() const { return driver_->error_status(); }
    /** The number of axes the chip reports in its version word (getQMC(108)), read without
     * writing anything. @return the count, 1 to 8. */
    int chip_axis_count() const;
    /** @return the axes the library drives: chip_axis_count(), at most 4. */
    int driven_axes() const;
    /** An axis. @param number 1 to 4. @return the axis.
     * @throw std::out_of_range for another number (the library refuses an axis it does not
     *        drive with code 51 at the first call). */
    Axis axis(int number) const;
    /** An axis of the board's profile by its name, in its unit (tx390/stage_axis.hpp).
     * @param name the axis's name in the profile. @return the axis.
     * @throw LimitError (limit "name") for a name the profile does not give;
     *        std::invalid_argument for a board made without a profile. */
    StageAxis axis(std::string_view name) const;
    /** @return the profile the board was made from; nullptr: none, everything in counts. */
    const Profile* profile() const noexcept { return profile_.get(); }

    /** Runs one text command line: refused, sending nothing, when the library's loose reading
     * would take it for another command or value than typed (why_not_as_typed()), unless raw;
     * a wait or an edge search in it is canceled when the limits end (through the cancel
     * request, which ends every wait running in the process at that moment), and a canceled
     * wait (WS, WT, WA, WC: "Wait canceled") then stops the axes it waited on with a smooth
     * stop: nST after nWS or nWT on one axis, 0ST after every other (stop_command_after_wait()).
     * Throws nothing for a failed command: the reply says.
     * @param line the line. @param limits the limits. @param raw send as typed.
     * @return the reply. */
    Reply run(std::string_view line, const Limits& limits = no_limits, bool raw = false) const;
    /** One line through translate and nothing around it. @param line the line.
     * @return the reply (report and code). */
    Reply translate(std::string_view line) const;
    /** run() with the strictness, throwing for what failed.
     * @param line the line. @param limits the limits.
     * @return the report ("1TP:0"); "Wait canceled" when the limits ended a wait.
     * @throw LineRefused when the line is not read as typed; CommandFailed for a failure
     *        report (a timeout among them: "Wait canceled"); Error for a code without one. */
    std::string command(std::string_view line, const Limits& limits = no_limits) const;
    /** command() of a terminated line, which needs no copy (a view is copied to end in a
     * NUL). @param line the line. @param limits the limits. @return the report.
     * @throw std::invalid_argument for a null pointer; as command(). */
    std::string command(const char* line, const Limits& limits = no_limits) const;
    /** command() of a string, which needs no copy. @param line the line.
     * @param limits the limits. @return the report. @throw as command(). */
    std::string command(const std::string& line, const Limits& limits = no_limits) const;
    /** command() without the strictness: the line goes to the library as typed.
     * @param line the line. @param limits the limits. @return the report.
     * @throw CommandFailed, Error as command(). */
    std::string command_raw(std::string_view line, const Limits& limits = no_limits) const;
    /** command_raw() of a terminated line, which needs no copy. @param line the line.
     * @param limits the limits. @return the report.
     * @throw std::invalid_argument for a null pointer; as command(). */
    std::string command_raw(const char* line, const Limits& limits = no_limits) const;
    /** command_raw() of a string, which needs no copy. @param line the line.
     * @param limits the limits. @return the report. @throw as command(). */
    std::string command_raw(const std::string& line, const Limits& limits = no_limits) const;

    /** A straight-line move of two axes to targets (VectorA, VectorA_12).
     * @param move the move. @throw std::invalid_argument when the generation cannot make it
     *        (axdrv_a: axes other than 1 and 2; an acceleration given to axdrv_b or axdrv_a, or
     *        none given to axdrv_c); Error for a code it left. */
    void vector_to(const VectorMove& move) const;
    /** The same move by distances (VectorR, VectorR_12). @param move the move.
     * @throw as vector_to(). */
    void vector_by(const VectorMove& move) const;

    /** Raises the library's cancel request (Driver::cancel()). */
    void cancel() const noexcept { driver_->cancel(); }

    /** Throws Error for a code an export left, and clears it (the board keeps ErrorStatus at 0
     * between its calls, so that a code read is the last call's). @param call the call, for
     * the message. @throw Error when a code is set. */
    void check(const char* call) const {
        // Inline: it follows nearly every call, and the code is nearly always 0.
        const int code = driver_->error_status().value_or(0);
        if (code != 0) [[unlikely]]
            fail(code, call);
    }
    /** check() with the call's axis in the message. @param call the call. @param axis its axis. */
    void check(const char* call, int axis) const {
        const int code = driver_->error_status().value_or(0);
        if (code != 0) [[unlikely]]
            fail(code, call, axis);
    }

  private:
    void vector(const VectorMove& move, bool absolute) const;
    void clear_error_status() const;
    [[noreturn]] void fail(int code, const std::string& call) const;
    [[noreturn]] void fail(int code, const char* call, int axis) const;
    std::string checked(Reply&& reply) const;
    std::string run_checked(const char* line, const Limits& limits, bool raw) const;
    std::string send_checked(const char* line) const;
    std::string run_and_check(const char* line, const Limits& limits, bool raw) const;
    [[noreturn]] void throw_failure(const char* line, std::string report, int error_status) const;
    friend class Axis;

    std::shared_ptr<Driver> driver_;
    int base_ = 528;
    bool simulated_ = false;
    std::optional<int> load_error_;
    std::shared_ptr<const Profile> profile_;
};

/** One axis of a board, in counts. Cheap to copy; it holds its board. Every query and command
 * throws Error when the library leaves a code (not in axdrv_a, which keeps none). */
class Axis {
  public:
    /** @param board the board. @param number the axis, 1 to 4. */
    Axis(Board board, int number) : board_(std::move(board)), number_(number) {}
    /** @return the axis number. */
    int number() const noexcept { return number_; }
    /** @return the board. */
    const Board& board() const noexcept { return board_; }

    /** @return the actual position, counts (get_pos). */
    int32_t position() const;
    /** @return the position error, commanded minus actual, counts, -32768 to 32767 in every
     *  generation (axdrv_a's get_PosErr answers the word unsigned). */
    int32_t position_error() const;
    /** @return the status word with its bits by name (get_stat). */
    Status status() const;
    /** @return whether the axis is in motion, in one sense for every generation. */
    bool moving() const;
    /** @return the target position, counts (the text command TT). */
    int32_t target() const;
    /** @return the measured velocity, counts/s, over 5 ms (get_v); std::nullopt in axdrv_a,
     *  which has no get_v. */
    std::optional<int32_t> velocity() const;
    /** @return the velocity setting, counts/s (TY). */
    int32_t velocity_setting() const;
    /** @return the acceleration setting, SA units of 2500 counts/s² (TL). */
    int32_t acceleration_setting() const;
    /** A setting through its read-back text command ("GP" for the gain DP sets).
     * @param mnemonic the command. @return the value its report gives ("1GP:250": 250).
     * @throw std::runtime_error for a report without a value; CommandFailed, Error. */
    int32_t read_setting(const char* mnemonic) const;

    /** Sets the velocity of the moves, counts/s (SV). @param counts_per_second the velocity. */
    void set_velocity(int32_t counts_per_second) const;
    /** Sets the acceleration, units of 2500 counts/s² (SA). @param acceleration the value. */
    void set_acceleration(int32_t acceleration) const;

    /** Starts an absolute move and returns (MoveA). @param position the target, counts. */
    void move_to(int32_t position) const;
    /** Starts a relative move from the target and returns (MoveR). @param distance counts. */
    void move_by(int32_t distance) const;
    /** Stops smoothly where the axis is: its position becomes its target (ST). */
    void stop() const;

    /** Waits until the axis is at rest, polling every 10 ms of the board's clock (its own
     * clock on the simulated board, where fast mode lets time pass only as it is read). A
     * wait that the limits end stops the axis (stop()) before it returns, so that a caller
     * that gave up on the move does not leave it running; the stop request ends only this
     * wait, no other thread's.
     * @param limits the limits. @return what ended it.
     * @throw Error when a poll left a code (the axis is then stopped as well). */
    [[nodiscard]] WaitResult wait(const Limits& limits = no_limits) const;
    /** Searches the reference edge (FEP toward positive, FEN toward negative) and returns once
     * it is found, the axis then on its way back to where it saw the edge (wait() for it).
     * axdrv_a's search makes no limit test: there only the limits end a search that met a
     * limit switch. The limits end it through the cancel request,
     * which ends every wait and search running in the process; the search stops its axis.
     * @param positive the direction. @param limits the limits.
     * @return done, or what ended it.
     * @throw CommandFailed when a limit switch came first ("No Ref found but Limit hit"). */
    [[nodiscard]] WaitResult find_edge(bool positive, const Limits& limits = no_limits) const;

  private:
    std::string line(const char* mnemonic, std::optional<int32_t> value = std::nullopt) const;

    Board board_;
    int number_;
};

}  // namespace tx390
