#include "stage.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tx390/errors.hpp"
#include "tx390/profile.hpp"
#include "tx390/stage_axis.hpp"
#include "tx390/text_line.hpp"

namespace tx390cli {
namespace {

using tx390::AxisProfile;
using tx390::StageAxis;

// Their names are longer than any mnemonic (two or three letters), so they never hide one.
const OwnCommand kUnitCommands[] = {
    {"move", "NAME POSITION [UNIT]", "move the profile's axis to a position in its unit"},
    {"moveby", "NAME DISTANCE [UNIT]", "move the profile's axis by a distance from its target"},
    {"velocity", "NAME VELOCITY [UNIT]", "the velocity of its moves, unit/s (SV)"},
    {"acceleration", "NAME ACCELERATION [UNIT]", "the acceleration of its moves, unit/s^2 (SA)"},
};

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A finite decimal number, the whole word.
std::optional<double> number_of(const std::string& word) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The command in units on the axis; LimitError when the profile refuses it, nothing sent.
void run_on_axis(const StageAxis& axis, const std::string& word, double value,
                 std::optional<std::string_view> unit, const Warn& warn, const Board& board) {
    if (word == "velocity") return axis.set_velocity(value, unit);
    if (word == "acceleration") return axis.set_acceleration(value, unit);
    if (unit) axis.profile().check_unit(*unit);
    // The move's own checks come before the warning, which reads the axis's settings.
    const double target = word == "move" ? value : axis.target() + value;
    axis.profile().check_target(target);
    warn_if_unable_to_move(board, {{axis.number()}, {}, {}}, warn);
    word == "move" ? axis.move_to(value) : axis.move_by(value);
}

// The target a text command line moves the axis to, in counts; none for other lines.
}  // namespace

const OwnCommand* unit_commands(size_t& count) {
    count = std::size(kUnitCommands);
    return kUnitCommands;
}

std::optional<Outcome> run_unit_command(const Board& board, const std::string& word,
                                        const std::string& arguments, const Warn& warn) {
    const OwnCommand* command = nullptr;
    for (const OwnCommand& c : kUnitCommands)
        if (word == c.name) command = &c;
    if (command == nullptr) return std::nullopt;
    if (board.profile() == nullptr)
        return failure(word + " moves an axis of a stage profile: give --profile FILE");
    const std::vector<std::string> words = words_of(arguments);
    const std::optional<double> value = words.size() >= 2 ? number_of(words[1]) : std::nullopt;
    if (words.size() < 2 || words.size() > 3 || !value)
        return failure(word + " takes " + command->arguments + " (a decimal number)");
    const std::optional<std::string_view> unit =
        words.size() == 3 ? std::optional<std::string_view>(words[2]) : std::nullopt;
    try {
        run_on_axis(board.axis(words[0]), word, *value, unit, warn, board);
    } catch (const tx390::LimitError& refused) {
        return failure(std::string("not sent: ") + refused.what());
    } catch (const std::runtime_error& error) {  // a code or a failure report of the axis
        return failure(error.what());
    }
    return Outcome{};
}

void print_stage_axes(const Board& board) {
    const tx390::Profile* profile = board.profile();
    if (profile == nullptr) return;
    for (const AxisProfile& axis : profile->axes) {
        // The plain read, as for the axes above: a failed one's 0 is shown too.
        const int32_t counts = board.driver().exports().get_pos(axis.number);
        const char* unit = axis.unit.c_str();
        std::printf(
            "axis %s: unit %s, position %.10g %s (%ld counts), soft limits %.10g to "
            "%.10g %s\n",
            axis.label().c_str(), unit, axis.to_units(counts), unit, static_cast<long>(counts),
            axis.limits.min, axis.limits.max, unit);
    }
}

}  // namespace tx390cli
