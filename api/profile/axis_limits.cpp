// What an axis's profile allows: conversions between its unit and the chip's values, and the
// checks of targets, velocities and accelerations against its limits.

#include <cmath>

#include "conversions.hpp"
#include "number_text.hpp"
#include "tx390/profile.hpp"

namespace tx390 {

using profile_detail::message_number;

namespace {

// Each row joins a profile key to its chip commands. The last field is is_signed, and
// read_registers gives a signed row the full int32 range and an unsigned one 0 to 65535. Rows
// whose key starts with "registers." are found by that prefix, so the spelling matters.
constexpr ChipSetting settings[] = {
    {"velocity", "SV", "TY", false},        {"acceleration", "SA", "TL", false},
    {"amplifier", "SOH, SOP", "", false},   {"limit_switches", "LE, LD", "", false},
    {"gains.p", "DP", "GP", false},         {"gains.i", "DI", "GI", false},
    {"gains.d", "DD", "GD", false},         {"registers.DF", "DF", "GF", false},
    {"registers.DL", "DL", "GL", false},    {"registers.SPE", "SPE", "GPE", false},
    {"registers.SIM", "SIM", "GIM", false}, {"registers.SMA", "SMA", "GMA", false},
    {"registers.SMO", "SMO", "GOM", false}, {"registers.RTI", "RTI", "", false},
    {"registers.SB", "SB", "GB", true},
};

// These names must match the "registers." rows above. The reader accepts keys by this list but
// fetches values by walking the rows, so a name added only here would be accepted and then
// dropped. The writer also takes its order from this list.
constexpr std::string_view registers[] = {"DF", "DL", "SPE", "SIM", "SMA", "SMO", "RTI", "SB"};

std::string quantity(double value, std::string_view unit) {
    return message_number(value) + " " + std::string(unit);
}

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const ChipSetting> chip_settings() noexcept {
    return settings;
}
std::span<const std::string_view> register_commands() noexcept {
    return registers;
}

// Gives the word that read_board accepts for the same bus, so a written profile reads back alike.
// With no default case, a compiler can warn when an enumerator is added without a name.
std::string_view bus_name(BoardProfile::Bus bus) noexcept {
    switch (bus) {
        case BoardProfile::Bus::sim:
            return "sim";
        case BoardProfile::Bus::none:
            return "none";
        case BoardProfile::Bus::hw:
            break;
    }
    return "hw";
}

// The limit is a short key such as "limits.min", "counts" or "0", which lets a caller tell the
// broken bound without parsing the message.
LimitError::LimitError(const std::string& message, std::string limit)
    : std::out_of_range(message), limit_(std::move(limit)) {}

std::string AxisProfile::label() const {
    return name + " (" + std::to_string(number) + ")";
}

// Checks only that the position is finite and fits 32 bits; the soft limits are left to
// check_target. With 1000 counts per unit, 1.5 becomes 1500.
int32_t AxisProfile::to_counts(double position) const {
    // This has to come before the conversion: NaN compares false with both ends of the range and
    // would reach the cast to an integer.
    if (!std::isfinite(position)) {
        throw LimitError("axis " + label() + ": position " + quantity(position, unit) +
                             " is not a finite number",
                         "counts");
    }
    profile_detail::Conversion counts =
        profile_detail::position_counts(position, counts_per_unit, unit);
    if (counts.problem)
        throw LimitError("axis " + label() + ": position " + *counts.problem, "counts");
    // The range test in position_counts makes this narrowing lossless.
    return static_cast<int32_t>(counts.counts);
}

// No rounding takes place, so 1 count at 1000 counts per unit is 0.001.
double AxisProfile::to_units(int64_t counts) const {
    return static_cast<double>(counts) / counts_per_unit;
}

// Both soft limits are themselves allowed targets.
void AxisProfile::check_target(double target) const {
    std::string stated = "axis " + label() + ": target " + quantity(target, unit);
    // NaN is neither below min nor above max, so it would pass the two comparisons that follow.
    if (!std::isfinite(target)) throw LimitError(stated + " is not a finite number", "counts");
    if (target < limits.min) {
        throw LimitError(stated + " is below the soft limit min = " + quantity(limits.min, unit),
                         "limits.min");
    }
    if (target > limits.max) {
        throw LimitError(stated + " is above the soft limit max = " + quantity(limits.max, unit),
                         "limits.max");
    }
}

// Compares in counts, with the scaled limits left unrounded. With max = 10.0004 and 1000 counts
// per unit the bound is 10000.4, so 10000 passes and 10001 is refused.
void AxisProfile::check_target_counts(int64_t target) const {
    auto counts = static_cast<double>(target);
    std::string stated = "axis " + label() + ": target " + std::to_string(target) + " counts (" +
                         quantity(to_units(target), unit) + ")";
    if (counts < limits.min * counts_per_unit) {
        throw LimitError(stated + " is below the soft limit min = " + quantity(limits.min, unit),
                         "limits.min");
    }
    if (counts > limits.max * counts_per_unit) {
        throw LimitError(stated + " is above the soft limit max = " + quantity(limits.max, unit),
                         "limits.max");
    }
}

namespace {

// A rate above 0 and at most its maximum; `stated` begins the message.
void check_rate(const std::string& stated, double value, double maximum,
                std::string_view maximum_key, std::string_view rate_unit) {
    // Written as a negation so that NaN is refused along with 0 and negative values.
    if (!(value > 0)) throw LimitError(stated + " is not above 0", "0");
    if (value > maximum) {
        throw LimitError(stated + " is above the maximum " + std::string(maximum_key) + " = " +
                             quantity(maximum, rate_unit),
                         std::string(maximum_key));
    }
}

}  // namespace

namespace {

using RateConversion = profile_detail::Conversion (*)(double, double, std::string_view);

// A velocity or acceleration in the axis's unit as the chip's value, within its limits.
int32_t chip_rate(const AxisProfile& axis, std::string_view what, double value, double maximum,
                  std::string_view maximum_key, const std::string& rate_unit,
                  RateConversion convert) {
    std::string prefix = "axis " + axis.label() + ": " + std::string(what) + " ";
    // The limits come first, so a value that is too large is reported against the profile's own
    // maximum and not against the chip's range.
    check_rate(prefix + quantity(value, rate_unit), value, maximum, maximum_key, rate_unit);
    profile_detail::Conversion chip = convert(value, axis.counts_per_unit, axis.unit);
    // In a profile that was read from text the maximum itself converts, so a smaller value can
    // fail here only by rounding to 0; hence the limit "0". At 1000 counts per unit, 0.0004 per
    // second is 0.4 counts/s and fails.
    if (chip.problem) throw LimitError(prefix + *chip.problem, "0");
    return static_cast<int32_t>(chip.counts);
}

}  // namespace

// At 1000 counts per unit, 50 per second gives 50000 counts/s.
int32_t AxisProfile::velocity_to_counts(double velocity) const {
    return chip_rate(*this, "velocity", velocity, max_velocity, "max_velocity",
                     profile_detail::per_second(unit), profile_detail::velocity_counts);
}

// At 1000 counts per unit, 5000 per second squared is 5000000 counts/s^2, which divided by 2500
// gives 2000.
int32_t AxisProfile::acceleration_to_chip(double acceleration) const {
    return chip_rate(*this, "acceleration", acceleration, max_acceleration, "max_acceleration",
                     profile_detail::per_second_squared(unit), profile_detail::acceleration_chip);
}

// Takes a velocity already in counts/s and tests only the upper bound, so 0 passes here although
// velocity_to_counts refuses it.
void AxisProfile::check_velocity_counts(int64_t velocity) const {
    std::string rate_unit = profile_detail::per_second(unit);
    // The chip drops a velocity's sign: its magnitude is what moves the axis.
    double magnitude = std::fabs(static_cast<double>(velocity));
    if (magnitude > max_velocity * counts_per_unit) {
        throw LimitError(
            "axis " + label() + ": velocity " + std::to_string(velocity) + " counts/s (" +
                quantity(to_units(velocity), rate_unit) +
                ") is above the maximum max_velocity = " + quantity(max_velocity, rate_unit),
            "max_velocity");
    }
}

// The comparison is exact, with case, and nothing is converted between units.
void AxisProfile::check_unit(std::string_view given) const {
    if (given != unit) {
        throw LimitError("axis " + label() + " moves in " + unit + ", not in " + std::string(given),
                         "unit");
    }
}

// Returns the first match, or null when there is none. The pointer leads into axes, so it must not
// be kept across a change to that container.
const AxisProfile* Profile::find(std::string_view name) const noexcept {
    for (const AxisProfile& axis : axes) {
        if (axis.name == name) return &axis;
    }
    return nullptr;
}

const AxisProfile* Profile::find(int number) const noexcept {
    for (const AxisProfile& axis : axes) {
        if (axis.number == number) return &axis;
    }
    return nullptr;
}

// For callers that need the axis to exist: it throws where find returns null, and lists the names
// that would have worked.
const AxisProfile& Profile::axis(std::string_view name) const {
    if (const AxisProfile* found = find(name)) return *found;
    std::string names;
    for (const AxisProfile& axis : axes) names += (names.empty() ? "" : ", ") + axis.name;
    throw LimitError(
        "no axis \"" + std::string(name) + "\" in the profile (its axes: " + names + ")", "name");
}

}  // namespace tx390
