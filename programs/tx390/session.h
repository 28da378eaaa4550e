// What the subcommands share: the exit statuses, the options that reach them, the board check.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "tx390/board.hpp"

namespace tx390cli {

using tx390::Board;

// Exit statuses of tx390 (the README and --help list them).
enum Exit : int {
    kExitOk = 0,
    kExitCommandFailed = 1,  // an error report, an error status, a canceled wait
    kExitUsage = 2,          // bad options or arguments
    kExitNoBoard = 3,        // no board answers at the base address
    kExitSystem = 4,         // the library cannot be loaded, an output cannot be written
    kExitInterrupted = 130,  // ended by Ctrl-C (the shells' 128 + SIGINT)
};

struct Options {
    char generation = 'c';
    bool keep_going = false;
    bool raw = false;      // text commands go to the library as typed, unchecked
    long timeout_ms = -1;  // how long a wait or an edge search may run; -1: without limit
    // record
    std::vector<int> axes;
    int interval_ms = 10;
    std::vector<std::string> run;
    long duration_ms = -1;
    std::string output;
    // cmd
    std::vector<std::string> texts;
    // settings load
    std::string settings_file;
    bool dry_run = false;
};

// How cmd, shell and record run a command line: the --timeout, and warnings told on stderr as
// "tx390: <where>: <warning>".
RunOptions run_options(const Options& options, const std::string& where);

// "tx390: no TX-390 board answers at base ..." on stderr; kExitNoBoard.
int no_board(const Board& board, const std::string& base);

int run_info(const Board& board, const std::string& base);
int run_cmd(const Board& board, const Options& options);
int run_shell(const Board& board, const Options& options);
int run_record(const Board& board, const Options& options);
int run_settings_save(const Board& board, const Options& options);
int run_settings_load(const Board& board, const Options& options);

}  // namespace tx390cli
