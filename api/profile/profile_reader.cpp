// Reading a profile: the TOML text through toml++, then every value checked in a fixed order, so
// that the first fault named is the same one that the Python package names.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "conversions.hpp"
#include "number_text.hpp"
#include "table_reader.hpp"
#include "tx390/generation_names.hpp"
#include "tx390/profile.hpp"

namespace tx390 {

using profile_detail::Need;
using profile_detail::TableReader;

namespace {

// The message in read_axes spells this bound out as "1 to 4", so the two must change together.
constexpr int max_axes = 4;
// The message in read_preset repeats these values by hand.
constexpr int presets[] = {1, 2, 3, 4, 5, 15};

// The first character must be a letter, so "x-1" is a name while "1x" and the empty string are
// not.
bool is_name(std::string_view name) {
    // The cast matters: std::isalpha has undefined behaviour for a negative char, which a
    // non-ASCII byte can be.
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    auto name_char = [&](char c) {
        return letter(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    };
    return !name.empty() && letter(name.front()) &&
           std::all_of(name.begin(), name.end(), name_char);
}

// Refuses control characters, the space and DEL. Bytes from 0x80 up pass, so a UTF-8 unit such as
// "µm" is allowed. An empty string passes too, which is why read_unit tests for that first.
bool is_unit_word(std::string_view unit) {
    return std::none_of(unit.begin(), unit.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Only the generation is required; a missing bus means hw and a missing base means 528.
BoardProfile read_board(const TableReader& top) {
    // Required lookups are dereferenced without a test here and below, which relies on TableReader
    // not returning an empty result for them.
    TableReader board = *top.table("board", Need::required);
    board.reject_unknown({"generation", "bus", "base"});
    BoardProfile result;
    result.generation = board.choice("generation", generation_letters(), Need::required)->front();
    std::string bus = board.choice("bus", {"hw", "sim", "none"}).value_or("hw");
    // The final branch stands for "hw", so a word added to the choices above without a branch here
    // would be read as hw.
    result.bus = bus == "sim"    ? BoardProfile::Bus::sim
                 : bus == "none" ? BoardProfile::Bus::none
                                 : BoardProfile::Bus::hw;
    // The range given to integer makes the narrowing to 16 bits lossless.
    result.base = static_cast<uint16_t>(board.integer("base", 0, 0xFFFF).value_or(528));
    return result;
}

// A unit value whose chip value must exist: the problem, if any, named at the key.
void require_convertible(const TableReader& table, std::string_view key,
                         const profile_detail::Conversion& conversion) {
    if (conversion.problem) table.fail(key, *conversion.problem);
}

// Needs unit and counts_per_unit already set in result, since both go into the conversion and the
// messages.
SoftLimits read_limits(const TableReader& axis, const AxisProfile& result) {
    TableReader limits =
        *axis.table("limits", Need::required, "the soft limits min and max, in " + result.unit);
    limits.reject_unknown({"min", "max"});
    SoftLimits soft{*limits.number("min", Need::required), *limits.number("max", Need::required)};
    // When both ends convert, every position between them fits the 32-bit counts as well.
    for (auto [key, value] : {std::pair{"min", soft.min}, std::pair{"max", soft.max}}) {
        require_convertible(
            limits, key,
            profile_detail::position_counts(value, result.counts_per_unit, result.unit));
    }
    // Equal limits are refused too, as they would leave the axis no travel.
    if (!(soft.min < soft.max)) {
        limits.fail_table("min = " + profile_detail::message_number(soft.min) + " " + result.unit +
                          " must be below max = " + profile_detail::message_number(soft.max) + " " +
                          result.unit);
    }
    return soft;
}

// max_velocity or max_acceleration: above 0, and a value the chip takes.
template <typename Convert>
double read_maximum(const TableReader& axis, std::string_view key, const AxisProfile& result,
                    Convert convert) {
    double maximum = *axis.number(key, Need::required);
    if (!(maximum > 0))
        axis.fail(key, "must be above 0, not " + profile_detail::message_number(maximum));
    // Being above 0 is not enough. At 1000 counts per unit, a max_velocity of 0.0001 is 0.1
    // counts/s and rounds to 0, while 3000000 is 3000000000 counts/s and exceeds 32 bits.
    require_convertible(axis, key, convert(maximum, result.counts_per_unit, result.unit));
    return maximum;
}

// velocity or acceleration: the setting to load, above 0 and at most its maximum.
template <typename Convert>
std::optional<double> read_setting(const TableReader& axis, std::string_view key,
                                   std::string_view maximum_key, double maximum,
                                   const std::string& unit, const AxisProfile& result,
                                   Convert convert) {
    std::optional<double> value = axis.number(key);
    // An absent setting stays empty and gets no default, so the writer can leave its key out
    // again.
    if (!value) return value;
    if (!(*value > 0))
        axis.fail(key, "must be above 0, not " + profile_detail::message_number(*value));
    if (*value > maximum) {
        axis.fail(key, profile_detail::message_number(*value) + " " + unit + " is above " +
                           std::string(maximum_key) + " = " +
                           profile_detail::message_number(maximum) + " " + unit);
    }
    // A value below the maximum can still be too small for the chip: 0.3 per second at 1 count per
    // unit rounds to 0.
    require_convertible(axis, key, convert(*value, result.counts_per_unit, result.unit));
    return value;
}

std::optional<int> read_preset(const TableReader& axis, char generation) {
    const toml::node* node = axis.find("preset");
    if (!node) return std::nullopt;
    // The key is known to be present, so the result is dereferenced. The wide range lets a number
    // such as 7 reach the list check, whose message names the allowed presets.
    auto preset = static_cast<int>(*axis.integer("preset", INT32_MIN, INT32_MAX));
    if (std::find(std::begin(presets), std::end(presets), preset) == std::end(presets)) {
        axis.fail("preset", "must be 1, 2, 3, 4, 5 or 15, not " + std::to_string(preset));
    }
    // The value is judged before the board, so preset 7 is reported as a bad value on any
    // generation. The facts are dereferenced without a test because read_board took the letter
    // from generation_letters.
    if (!generation_facts(generation)->has_stage_presets) {
        std::vector<std::string> having;
        // The generations in the message are gathered from the table, so the text follows when the
        // table changes.
        for (const GenerationFacts& facts : kEveryGeneration) {
            if (facts.has_stage_presets)
                having.push_back("axdrv_" + std::string(1, facts.letter) + "'s");
        }
        axis.fail("preset", "InitStage is " + listed(having) + " only; the board is axdrv_" +
                                std::string(1, generation));
    }
    return preset;
}

// Each gain is optional on its own, and a missing table leaves all three empty. A gain of 0 is a
// value and differs from an absent one.
Gains read_gains(const TableReader& axis) {
    Gains gains;
    std::optional<TableReader> table = axis.table("gains");
    if (!table) return gains;
    table->reject_unknown({"p", "i", "d"});
    auto gain = [&](std::string_view key) -> std::optional<int32_t> {
        std::optional<int64_t> value = table->integer(key, 0, 0xFFFF);
        if (!value) return std::nullopt;
        return static_cast<int32_t>(*value);
    };
    gains.p = gain("p");
    gains.i = gain("i");
    gains.d = gain("d");
    return gains;
}

// Builds the hint shown for an unknown register, in the form "known: DF, DL, SPE".
std::string known_registers() {
    std::string list;
    for (std::string_view command : register_commands()) {
        list += (list.empty() ? "known: " : ", ") + std::string(command);
    }
    return list;
}

// The transparent std::less<> lets the map be searched with a string_view, as the writer does,
// without building a string.
std::map<std::string, int32_t, std::less<>> read_registers(const TableReader& axis) {
    std::map<std::string, int32_t, std::less<>> registers;
    std::optional<TableReader> table = axis.table("registers");
    if (!table) return registers;
    table->reject_unknown(register_commands(), known_registers());
    // Walks the settings table and not the document, so with several bad registers the first one
    // named does not depend on their order in the text.
    for (const ChipSetting& setting : chip_settings()) {
        std::string_view key = setting.key;
        if (!key.starts_with("registers.")) continue;
        std::string_view command = key.substr(std::string_view("registers.").size());
        // A signed register such as SB may be -5; for DF the same value is out of range.
        std::optional<int64_t> value = setting.is_signed
                                           ? table->integer(command, INT32_MIN, INT32_MAX)
                                           : table->integer(command, 0, 0xFFFF);
        if (value) registers.emplace(command, static_cast<int32_t>(*value));
    }
    return registers;
}

// No table means no homing. A table that is present must give a direction, while the offset falls
// back to 0.
std::optional<Homing> read_homing(const TableReader& axis) {
    std::optional<TableReader> table = axis.table("homing");
    if (!table) return std::nullopt;
    table->reject_unknown({"direction", "offset"});
    Homing homing;
    homing.direction =
        *table->choice("direction", {"positive", "negative"}, Need::required) == "positive"
            ? Homing::Direction::positive
            : Homing::Direction::negative;
    homing.offset = table->number("offset").value_or(0.0);
    return homing;
}

// Names are compared exactly, so "X" and "x" may stand side by side. Equal names are refused
// because Profile::find returns the first match and would hide the later axis.
std::string read_name(const TableReader& axis, const std::vector<AxisProfile>& earlier) {
    std::string name = *axis.string("name", Need::required);
    if (!is_name(name)) {
        axis.fail("name", "\"" + name +
                              "\" is not a name (a letter, then letters, digits, \"_\" or \"-\")");
    }
    for (const AxisProfile& other : earlier) {
        if (other.name == name) {
            axis.fail("name",
                      "\"" + name + "\" is also the name of axis " + std::to_string(other.number));
        }
    }
    return name;
}

std::string read_unit(const TableReader& axis) {
    std::string unit = *axis.string("unit", Need::required);
    if (unit.empty()) axis.fail("unit", "must not be empty");
    if (!is_unit_word(unit)) axis.fail("unit", "\"" + unit + "\" must be one word, without blanks");
    return unit;
}

// The order of the steps matters twice: it decides which fault is reported first, and later steps
// use fields filled by earlier ones. The unit and counts_per_unit come before the limits and
// maxima, and each maximum comes before the setting it bounds.
AxisProfile read_axis(const TableReader& entry, const std::vector<AxisProfile>& earlier,
                      char generation) {
    AxisProfile result;
    // Read through the entry's own prefix, because until the number is known an axis can be named
    // only by its place in the text.
    result.number = static_cast<int>(*entry.integer("number", 1, max_axes, Need::required));
    for (const AxisProfile& other : earlier) {
        if (other.number == result.number) {
            entry.fail("number",
                       std::to_string(result.number) + " is taken by an earlier [[axis]] table");
        }
    }
    // From here on messages name the axis by its number, as in "axis 2: ".
    TableReader axis = entry.at("axis " + std::to_string(result.number) + ": ");
    axis.reject_unknown({"number", "name", "unit", "counts_per_unit", "limits", "max_velocity",
                         "max_acceleration", "velocity", "acceleration", "preset", "amplifier",
                         "limit_switches", "gains", "registers", "homing"});
    result.name = read_name(axis, earlier);
    result.unit = read_unit(axis);
    result.counts_per_unit = *axis.number("counts_per_unit", Need::required);
    // to_units divides by this, so it must not be 0, and a negative scale would turn the soft
    // limits around in check_target_counts.
    if (!(result.counts_per_unit > 0)) {
        axis.fail("counts_per_unit",
                  "must be above 0, not " + profile_detail::message_number(result.counts_per_unit));
    }
    result.limits = read_limits(axis, result);
    result.max_velocity =
        read_maximum(axis, "max_velocity", result, profile_detail::velocity_counts);
    result.max_acceleration =
        read_maximum(axis, "max_acceleration", result, profile_detail::acceleration_chip);
    result.velocity = read_setting(axis, "velocity", "max_velocity", result.max_velocity,
                                   profile_detail::per_second(result.unit), result,
                                   profile_detail::velocity_counts);
    result.acceleration = read_setting(
        axis, "acceleration", "max_acceleration", result.max_acceleration,
        profile_detail::per_second_squared(result.unit), result, profile_detail::acceleration_chip);
    result.preset = read_preset(axis, generation);
    if (std::optional<std::string> amplifier = axis.choice("amplifier", {"SOH", "SOP"})) {
        result.amplifier =
            *amplifier == "SOH" ? AxisProfile::Amplifier::SOH : AxisProfile::Amplifier::SOP;
    }
    // Stays empty when the key is absent, so "not stated" is kept apart from false.
    result.limit_switches = axis.boolean("limit_switches");
    result.gains = read_gains(axis);
    result.registers = read_registers(axis);
    result.homing = read_homing(axis);
    return result;
}

// The generation is passed down because the preset check depends on the board.
std::vector<AxisProfile> read_axes(const TableReader& top, char generation) {
    const toml::node* node = top.find("axis");
    if (!node) top.fail("axis", "missing (one [[axis]] table per axis)");
    // The count first: an empty array is no array of tables to toml++, but has none to count.
    const toml::array* array = node->as_array();
    if (array && (array->empty() || array->size() > max_axes)) {
        top.fail("axis", "must hold 1 to 4 axes, not " + std::to_string(array->size()));
    }
    // as_array gives null for anything but an array, and an array holding something other than
    // tables is refused too. That makes the unchecked as_table in the loop valid.
    if (!array || !array->is_array_of_tables()) {
        top.fail("axis", "must be an array of tables ([[axis]]), not " +
                             std::string(profile_detail::type_name(*node)));
    }
    std::vector<AxisProfile> axes;
    for (size_t index = 0; index < array->size(); ++index) {
        // Tables are counted from 1 in messages, so index 0 is "axis table 1: ".
        TableReader entry(*array->get(index)->as_table(), top.source(),
                          "axis table " + std::to_string(index + 1) + ": ", "");
        // read_axis sees only the axes before this one, so a duplicate number or name is reported
        // at the later table.
        axes.push_back(read_axis(entry, axes, generation));
    }
    return axes;
}

// Unknown top-level keys are reported first, then the schema, the board and the axes.
Profile read_profile(const toml::table& document, std::string_view source) {
    TableReader top(document, source, "", "");
    top.reject_unknown({"schema", "board", "axis"});
    // Tested apart from the read below so that a missing schema gets a message saying which one is
    // expected.
    if (!top.find("schema")) top.fail("schema", "missing (this reader reads schema = 1)");
    // The full 64-bit range lets any whole number through to the comparison, so schema = 2 is
    // called unknown and not out of range.
    int64_t schema = *top.integer("schema", INT64_MIN, INT64_MAX);
    if (schema != profile_schema) {
        top.fail("schema",
                 std::to_string(schema) + " is not known to this reader (it reads schema = 1)");
    }
    Profile profile;
    profile.board = read_board(top);
    profile.axes = read_axes(top, profile.board.generation);
    return profile;
}

std::string parse_error_text(const toml::parse_error& error) {
    const toml::source_position& begin = error.source().begin;
    return "not valid TOML: " + std::string(error.description()) + " (line " +
           std::to_string(begin.line) + ", column " + std::to_string(begin.column) + ")";
}

}  // namespace

// The base class is initialised before the members, so the message is built while both strings are
// still whole, and only then are they moved.
ProfileError::ProfileError(std::string source, std::string problem)
    : std::runtime_error(source + ": " + problem),
      source_(std::move(source)),
      problem_(std::move(problem)) {}

// The source is only a label for messages; nothing is opened here. Syntax errors from toml++
// become a ProfileError with line and column, so its own exception type does not reach the caller.
Profile parse_profile(std::string_view text, std::string_view source) {
    toml::table document;
    try {
        document = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        throw ProfileError(std::string(source), parse_error_text(error));
    }
    return read_profile(document, source);
}

Profile load_profile(const std::filesystem::path& path) {
    std::string source = path.string();
    // Returns the exception and leaves the throw to the caller, which keeps each throw visible
    // where it happens.
    auto cannot_read = [&](const std::string& reason) {
        return ProfileError(source, "cannot read the file: " + reason);
    };
    // A directory opens as an empty stream on some systems: refused by name, not as "no schema".
    std::error_code ignored;
    // This overload reports through the error code and does not throw. A missing path gives false
    // and goes on to the open below, which refuses it.
    if (std::filesystem::is_directory(path, ignored)) {
        throw cannot_read(std::make_error_code(std::errc::is_a_directory).message());
    }
    // Binary mode hands the parser the bytes as stored, without newline translation on Windows.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw cannot_read(std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw cannot_read(std::strerror(errno));
    // An empty file gets this far and is then refused for its missing schema.
    return parse_profile(text.str(), source);
}

}  // namespace tx390
