/*
 * Takes the board over, builds one Motor for each axis of the served profile and offers text
 * commands, readings and stops on top of them. A text command first has to pass allow_command_,
 * then comes back as a report or a std::runtime_error. Both ways of stopping end the homes before
 * sending 0ST.
 */
#include "station.h"

#include <stdexcept>

#include "command.h"
#include "tx390/axdrv_ext.h"
#include "tx390/errors.hpp"
#include "tx390/settings.hpp"

namespace tx390tango {
namespace {

// The profile the axes are served in: the board's own, else every axis in counts.
tx390::Profile served_profile(const tx390::Board& board) {
    return board.profile() ? *board.profile() : tx390::counts_profile(board);
}

// Bit 0 stands for axis 1 and bit 3 for axis 4, so a status byte of 5 gives "1, 3". Higher bits
// are ignored: 0x80 gives "none".
std::string reference_inputs(int status_byte) {
    std::string text;
    for (int axis = 1; axis <= 4; ++axis)
        if ((status_byte >> (axis - 1) & 1) != 0)
            text += (text.empty() ? "" : ", ") + std::to_string(axis);
    return text.empty() ? "none" : text;
}

}  // namespace

Station::Station(tx390::Board board, bool allow_command, std::chrono::milliseconds wait_bound)
    : board_(std::move(board)), allow_command_(allow_command), wait_bound_(wait_bound) {
    // The parameter board has been moved from by now, so the profile and the axes must come from
    // the member board_.
    for (const tx390::AxisProfile& axis : served_profile(board_).axes)
        motors_.push_back(
            std::make_unique<Motor>(tx390::StageAxis(board_.axis(axis.number), axis)));
}

Motor* Station::motor(int number) const noexcept {
    for (const auto& m : motors_)
        if (m->number() == number) return m.get();
    return nullptr;
}

std::string Station::command(const std::string& line) const {
    if (!allow_command_)
        throw std::runtime_error(
            "Command is disabled: a raw text command can do anything to the board. Start the "
            "server with --allow-command (or set the board device's property AllowCommand) to "
            "enable it.");
    std::string warnings;
    tx390cli::RunOptions run;
    run.timeout_ms = static_cast<long>(wait_bound_.count());
    // The callback writes into a local string, so run must not be kept beyond this call. Each
    // warning ends up behind the report as "; text"; a failed command throws only its reason.
    run.warn = [&warnings](const std::string& warning) { warnings += "; " + warning; };
    const tx390cli::Outcome outcome = tx390cli::run_command(board_, line, run);
    if (outcome.failed) throw std::runtime_error(outcome.why);
    return outcome.report + warnings;
}

void Station::stop_all() const {
    for (const auto& m : motors_) m->end_home();
    board_.command_raw("0ST");
}

BoardReading Station::read() const {
    BoardReading reading;
    reading.status_byte = board_.status_byte();
    // An empty text from board_silence means that the board answers, so the emptiness is tested
    // before the ready text replaces it.
    reading.status_text = board_silence(reading.status_byte, board_.base());
    reading.answers = reading.status_text.empty();
    if (reading.answers)
        reading.status_text =
            "Ready; reference inputs on: " + reference_inputs(reading.status_byte) + ".";
    reading.error_status = board_.error_status();
    if (reading.error_status)
        reading.error_text = axdrv_error_text(*reading.error_status);
    else
        reading.error_text = "axdrv_a keeps no error status";
    return reading;
}

// An exception leaving a noexcept function ends the process, so a failed send is swallowed here,
// while stop_all lets it reach its caller.
void Station::shut_down() const noexcept {
    board_.cancel();
    for (const auto& m : motors_) m->end_home();
    try {
        board_.command_raw("0ST");
    } catch (const std::exception&) {
        // The board does not answer: there is nothing that could stop it.
    }
}

}  // namespace tx390tango
