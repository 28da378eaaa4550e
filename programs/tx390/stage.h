// tx390 with a stage profile (--profile): commands in the profile's units, the soft limits held
// against the text language's moves, and the axes as info shows them.
#pragma once

#include <optional>
#include <string>

#include "command.h"
#include "tx390/board.hpp"

namespace tx390cli {

// tx390's commands in units, for help: name, arguments, meaning.
const OwnCommand* unit_commands(size_t& count);

// Runs a command in units ("move x 12.5") when word names one (lower case), else nothing.
// Without a profile it fails, saying so.
std::optional<Outcome> run_unit_command(const Board& board, const std::string& word,
                                        const std::string& arguments, const Warn& warn);

// info's lines for the profile's axes: name, unit, position in the unit and in counts, limits.
void print_stage_axes(const Board& board);

}  // namespace tx390cli
