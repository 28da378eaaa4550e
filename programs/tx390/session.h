// What the subcommands share: the exit statuses, the options that reach them, the board check.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "driver.h"

namespace tx390cli {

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
    bool simulated = false;  // the simulated board drives the bus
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
};

// How cmd, shell and record run a command line: the --timeout, and warnings told on stderr as
// "tx390: <where>: <warning>".
RunOptions run_options(const Options& options, const std::string& where);

// The number of axes the chip reports (its version word), read without writing anything.
int chip_axis_count(const Driver& driver);
// The axes the library drives: the chip's count, at most 4.
int driven_axes(const Driver& driver);

// Whether a board answers at the base address (Board_Installed). axdrv_a's test leaves its test
// value in the selected axis's gain register; tx390 puts the value back, as the newer
// generations do themselves.
bool board_answers(const Driver& driver);

// "tx390: no TX-390 board answers at base ..." on stderr; kExitNoBoard.
int no_board(const Driver& driver, const std::string& base);

int run_info(const Driver& driver, const std::string& base);
int run_cmd(const Driver& driver, const Options& options);
int run_shell(const Driver& driver, const Options& options);
int run_record(const Driver& driver, const Options& options);

}  // namespace tx390cli
