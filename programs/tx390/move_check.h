// A move to an axis whose velocity or acceleration is 0 never reaches its target, and a wait for
// it never ends (the simulated board powers up with both 0): tx390 warns before it sends one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tx390/board.hpp"

namespace tx390cli {

// What a command sets moving: its axes, and the velocity and acceleration it gives them itself
// (a vector move's arguments); those it does not give are the axes' own settings.
struct Move {
    std::vector<int> axes;
    std::optional<int32_t> velocity, acceleration;
};

using Warn = std::function<void(const std::string&)>;

// Reads the settings the move does not give (TY, TL: chip reads, nothing written) and tells
// warn, once for each axis the library drives with a velocity or an acceleration of 0, "warning:
// axis 1 has velocity 0 and acceleration 0, so the move cannot reach its target".
void warn_if_unable_to_move(const tx390::Board& board, const Move& move, const Warn& warn);

}  // namespace tx390cli
