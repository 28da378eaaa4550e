// tx390 web: the bench console in the browser (Linux; the Windows build has none).
#pragma once

#include <optional>
#include <string>

#include "tx390/board.hpp"

namespace tx390web {

struct WebOptions {
    std::optional<int> port;   // unset: a free port the system picks
    bool raw = false;          // the console sends text commands as typed
    long timeout_ms = -1;      // how long a console command's wait may run; -1: without limit
    std::string profile_file;  // the --profile file, which the tuner writes gains into; "": none
};

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread started after it
// (the library's included): the server takes them with sigwait, never in a handler. Call it
// before the board is made.
void block_shutdown_signals();

// Serves the console on 127.0.0.1 until SIGINT or SIGTERM; the exit status (130 after SIGINT,
// 143 after SIGTERM, 4 when the port cannot be had).
int run_web(const tx390::Board& board, const WebOptions& options);

}  // namespace tx390web
