// The board as the server offers it: its motors, the text language for the board device, and
// what shutdown does. Nothing here knows Tango.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "motor.h"
#include "tx390/board.hpp"

namespace tx390tango {

// What the board device shows of the board itself.
struct BoardReading {
    bool answers = false;
    int status_byte = 0;
    std::string status_text;          // the status byte in words, or why the board does not answer
    std::optional<int> error_status;  // unset in axdrv_a
    std::string error_text;
};

class Station {
  public:
    // allow_command: the board device's Command runs text commands (a raw command can do
    // anything); wait_bound: how long a wait in one may run before it is canceled, below the
    // clients' timeout.
    Station(tx390::Board board, bool allow_command, std::chrono::milliseconds wait_bound);

    const tx390::Board& board() const noexcept { return board_; }
    const std::vector<std::unique_ptr<Motor>>& motors() const noexcept { return motors_; }
    // The motor of a board axis; nullptr for one the server does not drive.
    Motor* motor(int number) const noexcept;
    bool command_allowed() const noexcept { return allow_command_.load(); }
    // The board device's property AllowCommand, read from the database, allows it too.
    void allow_command() noexcept { allow_command_.store(true); }
    std::chrono::milliseconds wait_bound() const noexcept { return wait_bound_; }

    // One text command with the tools' strictness and the profile's soft limits; a wait in it
    // canceled after wait_bound (its axes then stopped). Answers the report.
    // Throws std::runtime_error saying why when it is disabled, refused or failed.
    std::string command(const std::string& line) const;
    // Every axis stopped (ST), homes ended.
    void stop_all() const;
    BoardReading read() const;

    // For SIGINT/SIGTERM: every wait and edge search canceled, every axis stopped.
    void shut_down() const noexcept;

  private:
    tx390::Board board_;
    std::atomic<bool> allow_command_;
    std::chrono::milliseconds wait_bound_;
    std::vector<std::unique_ptr<Motor>> motors_;
};

}  // namespace tx390tango
