// One axis as the server offers it: a motor in the profile's unit, with its state for Tango's
// State and Status, and a home that runs on a thread of its own so that no call waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "tx390/stage_axis.hpp"

namespace tx390tango {

// Tango's states that an axis takes, in the order a reading decides them.
enum class AxisState { on, moving, alarm, fault };

// What State, Status and the events show of an axis, read from the board in one go.
struct AxisReading {
    AxisState state = AxisState::on;
    std::string status;              // why the state is what it is, for Status
    std::optional<double> position;  // in the unit; unset when the board did not answer
    bool moving = false;
};

// Why the board does not answer, from its status byte; "" when it does. An empty ISA bus reads
// all ones, and a chip that is not ready between two calls is stuck.
std::string board_silence(int status_byte, int base);

// A servo gain by its read and write commands.
enum class Gain { proportional, integral, derivative };

class Motor {
  public:
    explicit Motor(tx390::StageAxis axis) : axis_(std::move(axis)) {}
    ~Motor();
    Motor(const Motor&) = delete;
    Motor& operator=(const Motor&) = delete;

    int number() const noexcept { return axis_.number(); }
    const tx390::AxisProfile& profile() const noexcept { return axis_.profile(); }

    // The actual position, in the unit: one get_pos, nothing else on the bus.
    double position() const { return axis_.position(); }
    double target() const { return axis_.target(); }
    double position_error() const;
    bool moving() const;
    bool positive_limit() const { return axis_.counts().status().positive_limit_hit(); }
    bool negative_limit() const { return axis_.counts().status().negative_limit_hit(); }
    bool reference() const;
    AxisReading read() const;

    double velocity() const;
    void set_velocity(double velocity) const { axis_.set_velocity(velocity); }
    double acceleration() const;
    void set_acceleration(double acceleration) const { axis_.set_acceleration(acceleration); }
    int32_t gain(Gain gain) const;
    void set_gain(Gain gain, int32_t value) const;

    // Moves start and return; the profile's checks come first and a refused one sends
    // nothing (LimitError), nor does one that could never end (velocity or acceleration 0).
    void move_to(double position);
    void move_by(double distance);
    // ST: the axis comes to rest where it is; a home in progress ends.
    void stop();
    // AB: the board's abort; a home in progress ends.
    void abort();
    // The profile's homing: the edge search, then a move to the offset from the edge. Returns
    // at once; State is MOVING until it ends, Status says how it ended.
    void home();
    // Defines the actual position (SAP), at rest only; nothing moves.
    void set_position(double position);
    // Ends a home without a stop of its own, for shutdown, which stops every axis itself.
    void end_home();

  private:
    void check_can_move() const;
    void end_home_thread();
    void run_home(std::stop_token stop, tx390::Homing homing);
    void note(std::string text);

    tx390::StageAxis axis_;
    mutable std::mutex mutex_;  // note_
    std::string note_;          // how the last home ended, until the next move
    std::atomic<bool> homing_active_{false};
    std::mutex thread_mutex_;  // homing_, apart from mutex_, which the home thread takes
    std::jthread homing_;
};

}  // namespace tx390tango
