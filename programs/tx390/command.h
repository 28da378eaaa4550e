// One command line of cmd, shell and record --run: a text command of the library's language,
// run through the C++ API's Board::run, or one of tx390's own vector-move commands.
#pragma once

#include <string>

#include "move_check.h"
#include "tx390/board.hpp"
#include "tx390/strict_line.hpp"

namespace tx390cli {

using tx390::Board;
using tx390::printable;

struct Outcome {
    std::string report;  // the library's report ("" for the vector moves)
    bool failed = false;
    std::string why;  // what failed, for stderr: the error report, or the error status
};

// A failed outcome that says why.
Outcome failure(std::string why);

// How run_command runs a line, besides its text.
struct RunOptions {
    // Send a text command as typed, even where the library would read it as another command or
    // value than typed.
    bool raw = false;
    // How long a wait or an edge search of the line may run before it is canceled (-1: without
    // limit); the outcome's why then says that it timed out.
    long timeout_ms = -1;
    // Told each warning before the command is sent (a move to an axis that cannot move).
    Warn warn;
};

// Runs one line (already without its comment). Axis motion happens only as the command asks,
// except that a wait that was canceled (Ctrl-C, the time limit) stops the axes it waited on,
// which its why then says. A text command that the library would read as another command or
// value than typed is refused and sends nothing, unless run.raw.
Outcome run_command(const Board& board, const std::string& line, const RunOptions& run = {});

// "12 (<its meaning>)", "0 (no error)".
std::string error_status_text(int code);

// The line with a '#' comment and surrounding blanks removed.
std::string strip_comment(const std::string& line);

// tx390's own commands, for help: name, arguments, meaning.
struct OwnCommand {
    const char* name;
    const char* arguments;
    const char* meaning;
};
// The vector moves as the generation's library offers them.
const OwnCommand* own_commands(char generation, size_t& count);

}  // namespace tx390cli
