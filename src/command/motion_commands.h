// Motion and parameter commands of the executor.
#pragma once

#include <array>

#include "command/route.h"

namespace tx390 {

inline constexpr std::array<Route, 0> kMotionCommands{};

}  // namespace tx390
