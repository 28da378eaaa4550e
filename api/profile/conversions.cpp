/*
 * Turns positions, velocities and accelerations into the rounded integers the chip takes. A
 * failure is returned as text in the Conversion and not thrown, so the profile reader can name the
 * key at fault while AxisProfile wraps the same words in a LimitError. Velocities and
 * accelerations go through one helper that wants at least 1, while positions may be zero or
 * negative. When problem is set, counts stays 0, so callers must look at problem first.
 */
#include "conversions.hpp"

#include <limits>

#include "number_text.hpp"

namespace tx390::profile_detail {
namespace {

// A double holds both bounds exactly, so comparing in double loses nothing.
constexpr double int32_low = std::numeric_limits<int32_t>::min();
constexpr double int32_high = std::numeric_limits<int32_t>::max();

std::string quantity(double value, std::string_view unit) {
    return message_number(value) + " " + std::string(unit);
}

// A rate the chip takes as a positive 32-bit number: at least 1 after rounding, at most
// INT32_MAX. `stated` is the value as given ("0.1 mm/s^2"), `chip` its value in `chip_unit`.
Conversion positive_rate(const std::string& stated, double chip, std::string_view chip_unit) {
    Conversion result;
    // The bounds apply to the rounded value: 0.5 becomes 1 and passes, 0.4 becomes 0 and is
    // refused.
    double rounded = round_half_away(chip);
    std::string converted = stated + " is " + message_number(chip) + " " + std::string(chip_unit);
    if (rounded > int32_high) {
        result.problem =
            converted + ", more than the chip takes (2147483647 " + std::string(chip_unit) + ")";
    } else if (rounded < 1) {
        result.problem = converted + ", which rounds to 0";
    } else {
        result.counts = static_cast<int64_t>(rounded);
    }
    return result;
}

}  // namespace

std::string per_second(std::string_view unit) {
    return std::string(unit) + "/s";
}
std::string per_second_squared(std::string_view unit) {
    return std::string(unit) + "/s^2";
}

Conversion position_counts(double position, double counts_per_unit, std::string_view unit) {
    Conversion result;
    double counts = round_half_away(position * counts_per_unit);
    // Tested before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (counts < int32_low || counts > int32_high) {
        result.problem = quantity(position, unit) + " is " +
                         message_number(position * counts_per_unit) +
                         " counts, beyond the 32-bit positions (-2147483648 to 2147483647)";
    } else {
        result.counts = static_cast<int64_t>(counts);
    }
    return result;
}

Conversion velocity_counts(double velocity, double counts_per_unit, std::string_view unit) {
    return positive_rate(quantity(velocity, per_second(unit)), velocity * counts_per_unit,
                         "counts/s");
}

Conversion acceleration_chip(double acceleration, double counts_per_unit, std::string_view unit) {
    // At 1000 counts per unit, 1 per second squared is 0.4 of a chip unit and is refused, while 2
    // is 0.8 and becomes 1.
    return positive_rate(quantity(acceleration, per_second_squared(unit)),
                         acceleration * counts_per_unit / counts_per_s2_per_chip_unit,
                         "units of 2500 counts/s^2");
}

}  // namespace tx390::profile_detail
