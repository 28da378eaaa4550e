/*
 * Moves axis settings between a profile and the board's chip. read_settings copies the chip's
 * values into a profile, while settings_changes works out the command lines that would bring the
 * chip to a profile's values and load_settings sends them. Both directions walk the table from
 * chip_settings(), whose keys select the profile field and whose read and set words form the
 * commands.
 */
#include "tx390/settings.hpp"

#include <cstdint>
#include <cstdio>

namespace tx390 {
namespace {

// One unit of SA (and of what TL reads) is 2500 counts/s².
constexpr double kCountsPerS2PerChipUnit = 2500;
constexpr std::string_view kRegisterPrefix = "registers.";

}  // namespace

// Stands in for a board without a profile: one unit is one count, and the limits span the whole
// int32 range, so they restrict nothing a 32-bit target can express.
Profile counts_profile(const Board& board) {
    Profile profile;
    profile.board.generation = board.driver().letter();
    profile.board.bus = board.simulated() ? BoardProfile::Bus::sim : BoardProfile::Bus::hw;
    profile.board.base = static_cast<uint16_t>(board.base());
    for (int number = 1; number <= board.driven_axes(); ++number) {
        AxisProfile axis;
        axis.number = number;
        axis.name = "axis" + std::to_string(number);
        axis.unit = "counts";
        axis.counts_per_unit = 1;
        axis.limits = {INT32_MIN, INT32_MAX};
        axis.max_velocity = INT32_MAX;
        // The constant is a double, so the product is formed in floating point and cannot overflow
        // an int.
        axis.max_acceleration = INT32_MAX * kCountsPerS2PerChipUnit;
        profile.axes.push_back(axis);
    }
    return profile;
}

namespace {

// The gain a key names, in a profile that may be const.
template <typename AnyAxis>
auto gain(AnyAxis& axis, std::string_view key) -> decltype(&axis.gains.p) {
    // The return type follows the constness of the axis, so one lookup serves both reading in
    // chip_value and writing in store. Null means that the key is no gain.
    if (key == "gains.p") return &axis.gains.p;
    if (key == "gains.i") return &axis.gains.i;
    if (key == "gains.d") return &axis.gains.d;
    return nullptr;
}

// The profile's value of a numeric setting as the chip takes it; none when it gives none.
std::optional<int32_t> chip_value(const AxisProfile& axis, std::string_view key) {
    if (key == "velocity" && axis.velocity) return axis.velocity_to_counts(*axis.velocity);
    if (key == "acceleration" && axis.acceleration)
        return axis.acceleration_to_chip(*axis.acceleration);
    if (const auto* value = gain(axis, key)) return *value;
    // The rest of the key is the register's name in the map: "registers.X" looks up "X".
    if (key.starts_with(kRegisterPrefix)) {
        const auto found = axis.registers.find(key.substr(kRegisterPrefix.size()));
        if (found != axis.registers.end()) return found->second;
    }
    return std::nullopt;
}

// The command of a setting that takes no number (amplifier, limit switches), if the profile
// gives it.
std::optional<std::string> switch_command(const AxisProfile& axis, std::string_view key) {
    if (key == "amplifier" && axis.amplifier)
        return *axis.amplifier == AxisProfile::Amplifier::SOH ? "SOH" : "SOP";
    if (key == "limit_switches" && axis.limit_switches) return *axis.limit_switches ? "LE" : "LD";
    return std::nullopt;
}

// A rate read from the chip, in the unit, if the profile can hold it (above 0, at most the
// maximum); else none, and why.
std::optional<double> rate(const AxisProfile& axis, std::string_view key, double value,
                           double maximum, std::vector<std::string>& not_saved) {
    // A chip value of 0 is refused too. The none returned replaces the rate the profile held
    // before, and the note in not_saved tells the user why.
    if (value > 0 && value <= maximum) return value;
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    not_saved.push_back("axis " + axis.label() + ": the " + std::string(key) + " read back, " +
                        text + " " + axis.unit + (key == "acceleration" ? "/s^2" : "/s") +
                        ", is not above 0 or above its maximum: not saved");
    return std::nullopt;
}

// Stores a value the chip read back into the axis's profile.
void store(AxisProfile& axis, std::string_view key, int32_t value,
           std::vector<std::string>& not_saved) {
    if (key == "velocity") {
        axis.velocity = rate(axis, key, axis.to_units(value), axis.max_velocity, not_saved);
    } else if (key == "acceleration") {
        // Chip units become counts/s², then the axis's unit: 4 at 1000 counts per unit is 4 * 2500
        // / 1000 = 10 units/s².
        axis.acceleration = rate(axis, key, value * kCountsPerS2PerChipUnit / axis.counts_per_unit,
                                 axis.max_acceleration, not_saved);
    } else if (auto* g = gain(axis, key)) {
        *g = value;
    } else if (key.starts_with(kRegisterPrefix)) {
        axis.registers.insert_or_assign(std::string(key.substr(kRegisterPrefix.size())), value);
    }
}

}  // namespace

SavedSettings read_settings(const Board& board) {
    // Works on a copy, so the board's own profile stays as it was.
    SavedSettings saved{board.profile() ? *board.profile() : counts_profile(board), {}};
    for (AxisProfile& axis : saved.profile.axes) {
        const Axis chip = board.axis(axis.number);
        for (const ChipSetting& setting : chip_settings()) {
            if (setting.read.empty()) continue;  // the profile's own value stays
            const int32_t value = chip.read_setting(std::string(setting.read).c_str());
            store(axis, setting.key, value, saved.not_saved);
        }
    }
    return saved;
}

// Reads the chip but sends no setting, so the list can be shown before load_settings applies it.
std::vector<SettingChange> settings_changes(const Board& board, const Profile& profile) {
    std::vector<SettingChange> changes;
    for (const AxisProfile& axis : profile.axes) {
        const Axis chip = board.axis(axis.number);
        const std::string number = std::to_string(axis.number);
        for (const ChipSetting& setting : chip_settings()) {
            const std::string key(setting.key);
            // These settings are listed whenever the profile gives them, with no old value,
            // because this branch does not ask the chip for its present state.
            if (const std::optional<std::string> word = switch_command(axis, key)) {
                changes.push_back({axis.label(), key, std::nullopt, *word, number + *word});
                continue;
            }
            const std::optional<int32_t> value = chip_value(axis, key);
            if (!value) continue;
            // Axis 2 with the set word "SV" and the value 500 gives "2SV500".
            const std::string line = number + std::string(setting.set) + std::to_string(*value);
            std::optional<std::string> old_value;
            if (!setting.read.empty()) {
                const int32_t old = chip.read_setting(std::string(setting.read).c_str());
                // Compared as chip integers, after conversion, so a difference in units too small
                // to change the integer is no change.
                if (old == *value) continue;
                old_value = std::to_string(old);
            }
            changes.push_back({axis.label(), key, old_value, std::to_string(*value), line});
        }
    }
    return changes;
}

// Sends the lines in list order. An exception from a command ends the loop, with the earlier lines
// already sent.
void load_settings(const Board& board, const std::vector<SettingChange>& changes) {
    for (const SettingChange& change : changes) board.command(change.line);
}

}  // namespace tx390
