#include "fresh_board.h"

#include <cstdio>
#include <cstdlib>

#include "base/state.h"
#include "board/board.h"
#include "chip/entry.h"
#include "command/executor.h"
#include "command/io_commands.h"
#include "platform/platform.h"
#include "tx390sim.h"

namespace tx390::fuzz {

namespace {

constexpr int32_t kLongestWaitMs = 1000;

// Every input bit set, so that "WC:" (which waits for input bits with no time limit) returns;
// an Escape press at 200 ms, which ends an edge search: with the velocity of a fresh board (0)
// the axis never reaches its reference.
constexpr const char* kScenario = "mode=fast;axes=%d;inputs=0xFF;escape_at=200";

}  // namespace

void start_on_fresh_board(int axes) {
    char scenario[64];
    std::snprintf(scenario, sizeof scenario, kScenario, axes);
    if (tx390sim_configure(scenario) != 0) std::abort();
    platform::Backend board = platform::absent_backend();
    board.port_in = tx390sim_port_in;
    board.port_out = tx390sim_port_out;
    board.ticks_ms = tx390sim_ticks_ms;
    board.escape_state = tx390sim_escape;
    platform::install_backend(board);
    reset_state();
    initialise_library_state();
}

bool waits_too_long(const CommandEntry& entry, int32_t value) {
    // By the opcode alone, as the executor dispatches; a chip command of the same opcode byte is
    // left out with it, which costs nothing worth having.
    return value > kLongestWaitMs && dispatch_handler(entry_opcode(entry)) == wait_time;
}

}  // namespace tx390::fuzz
