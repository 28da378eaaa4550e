// The driver's own cost per port access and per chip exchange, on the simulated board in fast
// mode: the seam is one indirect call, and nothing is allocated or formatted per access.
//   out/default/bin/driver_bench
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "command/executor.h"
#include "command/table.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"
#include "tx390sim.h"

namespace {

using namespace tx390;

void on_simulated_board() {
    static const bool ready = [] {
        tx390sim_configure("mode=fast");
        platform::Backend b{};
        if (!platform::simulated_backend(b)) return false;
        platform::install_backend(b);
        initialise_library_state();
        return true;
    }();
    if (!ready) std::abort();
}

void StatusReadThroughTheSeam(benchmark::State& state) {
    on_simulated_board();
    for (auto _ : state) benchmark::DoNotOptimize(board_status());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StatusReadThroughTheSeam);

// A long read: 1 ready poll, opcode, 2 × (poll + 2 bytes) = 8 port accesses.
void LongReadOfTheActualPosition(benchmark::State& state) {
    on_simulated_board();
    select_axis(1);
    for (auto _ : state) benchmark::DoNotOptimize(get_qmc(55));
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(LongReadOfTheActualPosition);

// A two-word command: poll, opcode, 4 × (poll + byte), poll, 2 checksum bytes = 13 accesses.
void TwoWordCommandWithItsChecksum(benchmark::State& state) {
    on_simulated_board();
    select_axis(1);
    for (auto _ : state) set_qmc(17, 3145728);
    state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(TwoWordCommandWithItsChecksum);

// A read of all four axes through the executor, with its report.
void ExecuteReadOverAllAxes(benchmark::State& state) {
    on_simulated_board();
    char report[256];
    for (auto _ : state) {
        execute_into(0, row::TP, 0, report, sizeof report);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(ExecuteReadOverAllAxes);

}  // namespace

BENCHMARK_MAIN();
