/*
 * Moves, queries and stops one axis through its Board, partly by calls to the driver's exports and
 * partly by text lines. An export leaves its failure in the driver's code, so board_.check follows
 * it before anything else is sent; text lines go through command_raw, which throws on failure
 * itself. Starting a move and waiting for it are separate: wait() polls moving(), while
 * find_edge() leaves its limits to Board::run.
 */
#include <charconv>
#include <chrono>
#include <stdexcept>

#include "tx390/board.hpp"
#include "tx390/board_clock.hpp"

namespace tx390 {
namespace {

// How often wait() looks at the axis, in ms of the board's clock.
constexpr uint32_t kPollMs = 10;

}  // namespace

// Axis 2 with "SV" and 5000 gives "2SV5000"; without a value, "TT" gives "2TT". A value of 0 is
// still written, since only an empty optional is left out.
std::string Axis::line(const char* mnemonic, std::optional<int32_t> value) const {
    std::string text = std::to_string(number_) + mnemonic;
    if (value) text += std::to_string(*value);
    return text;
}

int32_t Axis::read_setting(const char* mnemonic) const {
    // "1TY:80000": the value follows the row name's colon, and a blank where the row's name
    // has one ("1GB: -12").
    const std::string report = board_.command_raw(line(mnemonic));
    // In "1GB: -12" the colon is at 3 and the value starts at 5. Without a colon, npos + 1 wraps
    // to 0, so the search is still defined and the test below refuses the report.
    const std::size_t colon = report.rfind(':');
    const std::size_t first = report.find_first_not_of(' ', colon + 1);
    int32_t value = 0;
    const char* end = report.data() + report.size();
    // The npos tests must come first, as they keep from_chars off a pointer outside the report.
    // Parsing must reach the end, so "12x" is refused.
    if (colon == std::string::npos || first == std::string::npos ||
        std::from_chars(report.data() + first, end, value).ptr != end)
        throw std::runtime_error(line(mnemonic) + ": unexpected report \"" + report + "\"");
    return value;
}

// A query answers 0 when its read failed, so only a 0 needs the code looked at.
int32_t Axis::position() const {
    const int32_t position = board_.driver().exports().get_pos(number_);
    if (position == 0) board_.check("get_pos", number_);
    return position;
}

int32_t Axis::position_error() const {
    const int32_t error = board_.driver().exports().get_pos_err(number_);
    if (error == 0) board_.check("get_PosErr", number_);
    // axdrv_a reads the error as an unsigned word: its 16-bit two's complement.
    return static_cast<int16_t>(error & 0xFFFF);
}

Status Axis::status() const {
    const int32_t word = board_.driver().exports().get_stat(number_);
    if (word == 0) board_.check("get_stat", number_);
    return Status{static_cast<uint16_t>(word & 0xFFFF)};
}

bool Axis::moving() const {
    const bool in_motion = board_.driver().in_motion(number_);
    // Checked whatever the answer, because neither true nor false marks a failed read.
    board_.check("moving", number_);
    return in_motion;
}

int32_t Axis::target() const {
    return read_setting("TT");
}

std::optional<int32_t> Axis::velocity() const {
    const auto get_v = board_.driver().exports().get_v;
    // A driver without this export gives nullopt, which differs from the 0 of an axis standing
    // still.
    if (get_v == nullptr) return std::nullopt;
    const int32_t velocity = get_v(number_);
    if (velocity == 0) board_.check("get_v", number_);
    return velocity;
}

int32_t Axis::velocity_setting() const {
    return read_setting("TY");
}

int32_t Axis::acceleration_setting() const {
    return read_setting("TL");
}

void Axis::set_velocity(int32_t counts_per_second) const {
    board_.command_raw(line("SV", counts_per_second));
}

void Axis::set_acceleration(int32_t acceleration) const {
    board_.command_raw(line("SA", acceleration));
}

void Axis::move_to(int32_t position) const {
    board_.driver().exports().move_a(number_, position);
    board_.check("MoveA", number_);
}

void Axis::move_by(int32_t distance) const {
    board_.driver().exports().move_r(number_, distance);
    board_.check("MoveR", number_);
}

void Axis::stop() const {
    board_.command_raw(line("ST"));
}

WaitResult Axis::wait(const Limits& limits) const {
    BoardClock clock(board_.simulated());
    // The timeout runs on the host's steady clock, while the pauses between polls follow the
    // board's clock.
    const auto deadline = limits.timeout
                              ? std::optional(std::chrono::steady_clock::now() + *limits.timeout)
                              : std::nullopt;
    for (;;) {
        bool in_motion = false;
        try {
            in_motion = moving();
        } catch (const Error&) {
            // After a failed read it is unknown whether the axis still moves, so it is stopped
            // before the error goes on.
            stop();
            throw;
        }
        // Looked at before the limits, so a move that has ended counts as done even if its time is
        // up. A stop request in turn goes before a timeout.
        if (!in_motion) return WaitResult::done;
        WaitResult ended = WaitResult::done;
        if (limits.stop.stop_requested())
            ended = WaitResult::stop_requested;
        else if (deadline && std::chrono::steady_clock::now() >= *deadline)
            ended = WaitResult::timed_out;
        if (ended != WaitResult::done) {
            stop();
            return ended;
        }
        clock.sleep_until(clock.now() + kPollMs);
    }
}

WaitResult Axis::find_edge(bool positive, const Limits& limits) const {
    Reply reply = board_.run(line(positive ? "FEP" : "FEN"), limits, true);
    // A search ended by its limits returns how it ended; only one that ran its course goes to
    // checked(), which throws on a failure.
    if (reply.ended != WaitResult::done) return reply.ended;
    board_.checked(std::move(reply));
    return WaitResult::done;
}

}  // namespace tx390
