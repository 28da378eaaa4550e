// The stage profile text of the tuner's tests: the board, axis 1 "x" (1000 counts/mm, at most
// 200 mm/s and 1000 mm/s^2) with the settings a test gives it, and axis 2 "y" with gains.
#pragma once

#include <string>

namespace tx390web::fixture {

inline const std::string kHead = R"(# bench stage, tuned by hand
schema = 1
[board]
generation = "c"
bus = "sim"
)";

inline const std::string kAxisY = R"(
[[axis]]
number = 2
name = "y"
unit = "mm"
counts_per_unit = 500
max_velocity = 100
max_acceleration = 1000
limits = { min = 0.0, max = 100.0 }
gains = { p = 11, i = 12, d = 13 }
)";

inline std::string axis_x(const std::string& settings) {
    return "\n[[axis]]\nnumber = 1\nname = \"x\"\nunit = \"mm\"\ncounts_per_unit = 1000\n"
           "max_velocity = 200\nmax_acceleration = 1000\n" +
           settings;
}

}  // namespace tx390web::fixture
