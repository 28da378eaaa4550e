/*
 * Carries out one axis's calls in the profile's unit, through the library's axis or as raw text
 * with the axis number in front. Moves pass the range check and check_can_move() before anything
 * is sent, and start without waiting. A home runs run_home() on its own thread: homing_active_
 * tells the other methods that it has the axis, and a stop token ends it. Its outcome stays in
 * note_, which read() adds to the status text until a later move, home or set_position() clears
 * it. Stop and abort join that thread before they send their own command.
 */
#include "motor.h"

#include <cstdio>
#include <stdexcept>

#include "tx390/errors.hpp"

namespace tx390tango {
namespace {

using tx390::WaitResult;

// One unit of SA (and of what TL reads) is 2500 counts/s².
constexpr double kCountsPerS2PerChipUnit = 2500;

struct GainCommands {
    const char* read;
    const char* write;
    const char* key;  // the profile's key, for a refusal's message
};
// Indexed by the value of Gain, so the rows must keep the order of that enum. An integral gain of
// 20 for axis 2 goes out as "2DI20".
constexpr GainCommands kGains[] = {
    {"GP", "DP", "gains.p"},
    {"GI", "DI", "gains.i"},
    {"GD", "DD", "gains.d"},
};

std::string number_text(double value) {
    char text[32];
    // %.10g drops trailing zeros, so 12.5 prints as "12.5"; its longest result, with sign and
    // exponent, fits well within 32 characters.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace

std::string board_silence(int status_byte, int base) {
    // Tested first because 0xFF also has bit 7 set and would pass the ready test below.
    if (status_byte == 0xFF)
        return "No board answers at base " + std::to_string(base) + ": the status port reads 0xFF.";
    if ((status_byte & 0x80) == 0)
        return "The chip is not ready (status byte " + std::to_string(status_byte) + ").";
    return "";
}

Motor::~Motor() {
    end_home_thread();
}

double Motor::position_error() const {
    return axis_.counts().position_error() / profile().counts_per_unit;
}

bool Motor::moving() const {
    // During a home the axis can stand still between the edge search and the move to the offset;
    // the flag keeps this true across that gap.
    return homing_active_.load() || axis_.counts().moving();
}

bool Motor::reference() const {
    // The status byte carries the reference inputs of axes 1 to 4 in every generation.
    return (axis_.counts().board().status_byte() >> (number() - 1) & 1) != 0;
}

double Motor::velocity() const {
    return profile().to_units(axis_.counts().velocity_setting());
}

double Motor::acceleration() const {
    // A setting of 4 means 4 * 2500 = 10000 counts/s², given in the profile's unit.
    return profile().to_units(axis_.counts().acceleration_setting()) * kCountsPerS2PerChipUnit;
}

int32_t Motor::gain(Gain gain) const {
    return axis_.counts().read_setting(kGains[static_cast<int>(gain)].read);
}

void Motor::set_gain(Gain gain, int32_t value) const {
    const GainCommands& g = kGains[static_cast<int>(gain)];
    // The raw command bypasses the library's axis, so the range is checked here and a refused
    // value sends nothing.
    if (value < 0 || value > 65535)
        throw tx390::LimitError("axis " + profile().label() + ": " + g.key + " " +
                                    std::to_string(value) + " is outside 0 to 65535",
                                g.key);
    axis_.counts().board().command_raw(std::to_string(number()) + g.write + std::to_string(value));
}

// A std::runtime_error does not leave this method: it becomes the fault state, so a caller gets a
// reading even from a silent board.
AxisReading Motor::read() const {
    AxisReading reading;
    const tx390::AxisProfile& p = profile();
    try {
        const tx390::Axis& axis = axis_.counts();
        // An absent board answers every read with all ones, and leaves no error status.
        const std::string silence = board_silence(axis.board().status_byte(), axis.board().base());
        if (!silence.empty()) throw std::runtime_error(silence);
        const double position = p.to_units(axis.position());
        const tx390::Status status = axis.status();
        reading.moving = homing_active_.load() || axis.moving();
        // Set only after the position, status and motion reads have all succeeded, which leaves it
        // unset in a fault.
        reading.position = position;
        const std::string where = number_text(position) + " " + p.unit;
        // A limit hit outranks motion: an axis moving off its switch is still in alarm while
        // reading.moving is true. With both limits hit, the text names the positive one.
        if (status.positive_limit_hit() || status.negative_limit_hit()) {
            reading.state = AxisState::alarm;
            reading.status = std::string("The ") +
                             (status.positive_limit_hit() ? "positive" : "negative") +
                             " limit switch was hit; the axis stands at " + where +
                             ". A move away from the switch clears the alarm.";
        } else if (reading.moving) {
            reading.state = AxisState::moving;
            reading.status = (homing_active_.load() ? "Homing, at " : "Moving, at ") + where + ".";
        } else {
            reading.state = AxisState::on;
            reading.status = "At rest at " + where + ".";
        }
    } catch (const std::runtime_error& error) {  // tx390::Error, or the silence
        reading.state = AxisState::fault;
        reading.status = std::string("The board does not answer: ") + error.what();
    }
    // Taken only after the bus reads, so note() never waits for the board. The note is added in
    // every state, fault included.
    std::lock_guard lock(mutex_);
    if (!note_.empty()) reading.status += " " + note_;
    return reading;
}

void Motor::check_can_move() const {
    if (homing_active_.load())
        throw std::runtime_error("axis " + profile().label() +
                                 " is homing: Stop or Abort it first");
    // The board powers up with both at 0, and a move then never reaches its target.
    const tx390::Axis& axis = axis_.counts();
    const bool no_velocity = axis.velocity_setting() == 0;
    const bool no_acceleration = axis.acceleration_setting() == 0;
    // With both at 0 the message names Velocity first; Acceleration is named once Velocity is set.
    if (no_velocity || no_acceleration)
        throw std::runtime_error("axis " + profile().label() + " has " +
                                 (no_velocity ? "Velocity" : "Acceleration") +
                                 " 0, so a move would never reach its target: not sent");
}

void Motor::move_to(double position) {
    profile().check_target(position);
    check_can_move();
    // Cleared only after both checks, so a refused move keeps the last home's result in Status.
    note("");
    axis_.move_to(position);
}

void Motor::move_by(double distance) {
    // The check starts from the target, not the actual position: with target 10 and distance 2 it
    // tests 12, even if the axis stands at 9.8.
    profile().check_target(axis_.target() + distance);
    check_can_move();
    note("");
    axis_.move_by(distance);
}

void Motor::stop() {
    // Joined before the stop is sent; otherwise the home could still start its move to the offset
    // afterwards.
    end_home_thread();
    axis_.stop();
}

void Motor::abort() {
    end_home_thread();
    axis_.counts().board().command_raw(std::to_string(number()) + "AB");
}

void Motor::set_position(double position) {
    // Refuses during a home as well, since moving() includes homing_active_.
    if (moving())
        throw std::runtime_error("axis " + profile().label() +
                                 " is moving: SetPosition takes an axis at rest");
    profile().check_target(position);
    const int32_t counts = profile().to_counts(position);
    axis_.counts().board().command_raw(std::to_string(number()) + "SAP" + std::to_string(counts));
    // The note may quote the edge in the coordinates that the command above has just replaced.
    note("");
}

void Motor::home() {
    const std::optional<tx390::Homing>& homing = profile().homing;
    if (!homing)
        throw std::runtime_error("axis " + profile().label() +
                                 " has no homing in its profile ([axis.homing])");
    check_can_move();
    std::lock_guard lock(thread_mutex_);
    // run_home() clears the flag as its last step, so a thread found here after check_can_move()
    // has practically finished.
    if (homing_.joinable()) homing_.join();  // a home that has ended
    note("");
    // Set before the thread starts, so that State already shows motion when this call returns.
    homing_active_.store(true);
    homing_ = std::jthread([this, h = *homing](std::stop_token stop) { run_home(stop, h); });
}

void Motor::end_home() {
    end_home_thread();
}

void Motor::end_home_thread() {
    // The lock is held through the join. That cannot deadlock as long as run_home() takes only
    // mutex_, through note(), and never thread_mutex_.
    std::lock_guard lock(thread_mutex_);
    // Nothing to do when no home was started or its thread is already joined, so repeated calls do
    // no harm.
    if (!homing_.joinable()) return;
    homing_.request_stop();
    homing_.join();
}

void Motor::note(std::string text) {
    std::lock_guard lock(mutex_);
    note_ = std::move(text);
}

void Motor::run_home(std::stop_token stop, tx390::Homing homing) {
    const tx390::Axis& axis = axis_.counts();
    const tx390::Limits limits = tx390::Limits::until(stop);
    const bool positive = homing.direction == tx390::Homing::Direction::positive;
    std::string ended;
    // An exception that left the thread's function would terminate the process, so failures become
    // the note instead.
    try {
        if (axis.find_edge(positive, limits) != WaitResult::done) {
            ended = "Home canceled during the edge search.";
        } else if (axis.wait(limits) != WaitResult::done) {
            ended = "Home canceled after the edge was found.";
        } else {
            // The search ends on its way back to the edge, which is then the axis's target.
            const double edge = profile().to_units(axis.target());
            // With the edge at 3.2 and an offset of 0.5 the target is 3.7; if the profile refuses
            // it, the axis stays at the edge and the note says the home failed.
            const double target = edge + homing.offset;
            profile().check_target(target);
            axis_.move_to(target);
            ended = axis.wait(limits) == WaitResult::done
                        ? "Homed: the reference edge is at " + number_text(edge) + " " +
                              profile().unit + "."
                        : "Home canceled on the way to the offset.";
        }
    } catch (const std::exception& error) {
        ended = std::string("Home failed: ") + error.what();
    }
    // The note comes before the flag, so whoever sees the home ended also finds its outcome.
    note(std::move(ended));
    homing_active_.store(false);
}

}  // namespace tx390tango
