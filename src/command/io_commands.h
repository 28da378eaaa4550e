// Waits, digital I/O, brakes and the edge search of the executor.
#pragma once

#include <array>

#include "command/route.h"

namespace tx390 {

inline constexpr std::array<Route, 0> kIoCommands{};

}  // namespace tx390
