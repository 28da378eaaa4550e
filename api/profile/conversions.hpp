#pragma once
// The unit-to-chip conversions and what makes one impossible, shared by the file's checks and
// the moves' checks so that both say the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tx390::profile_detail {

// The chip counts 2500 ticks a second and takes accelerations in counts per tick^2 times 2500:
// one unit of SA is 2500 counts/s^2.
inline constexpr double counts_per_s2_per_chip_unit = 2500;

struct Conversion {
    int64_t counts = 0;                  // the rounded chip value
    std::optional<std::string> problem;  // why it cannot be sent, beginning with the value
};

// position (unit) -> counts, within the 32-bit positions.
Conversion position_counts(double position, double counts_per_unit, std::string_view unit);
// velocity (unit/s) -> counts/s, at least 1 and at most INT32_MAX.
Conversion velocity_counts(double velocity, double counts_per_unit, std::string_view unit);
// acceleration (unit/s^2) -> SA's value, at least 1 and at most INT32_MAX.
Conversion acceleration_chip(double acceleration, double counts_per_unit, std::string_view unit);

// "mm/s", "mm/s^2".
std::string per_second(std::string_view unit);
std::string per_second_squared(std::string_view unit);

}  // namespace tx390::profile_detail
