// The C++ API's cost over the C exports it wraps, on the simulated board in fast mode with axis 1
// moved to 20000 (a position that is not the failure value 0): each pair calls the same export
// of the linked axdrv_c, once directly and once through the API.
//   out/default/bin/api_bench
// Instructions, the measure of record (callgrind; each benchmark's loop function named):
//   TX390_BUS=sim TX390_SIM=mode=fast valgrind --tool=callgrind --toggle-collect='*BM_C_GetPos*'
//       out/default/bin/api_bench --benchmark_filter=C_GetPos --benchmark_min_time=1000x
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tx390/axdrv.h"
#include "tx390/linked_driver.hpp"
#include "tx390/tx390.hpp"

namespace {

const tx390::Board& board() {
    static const tx390::Board b = [] {
        tx390::Board made(tx390::linked_driver());
        const tx390::Axis axis = made.axis(1);
        axis.set_velocity(80000);
        axis.set_acceleration(800);
        axis.move_to(20000);
        if (axis.wait() != tx390::WaitResult::done) std::abort();
        return made;
    }();
    return b;
}

void BM_C_GetPos(benchmark::State& state) {
    board();
    for (auto _ : state) benchmark::DoNotOptimize(get_pos(1));
}
void BM_Cpp_Position(benchmark::State& state) {
    const tx390::Axis axis = board().axis(1);
    for (auto _ : state) benchmark::DoNotOptimize(axis.position());
}
void BM_C_MoveA(benchmark::State& state) {
    board();
    for (auto _ : state) MoveA(1, 20000);
}
void BM_Cpp_MoveTo(benchmark::State& state) {
    const tx390::Axis axis = board().axis(1);
    for (auto _ : state) axis.move_to(20000);
}
void BM_C_Translate(benchmark::State& state) {
    board();
    char report[256];
    for (auto _ : state) {
        translate("1SV80000", report);
        benchmark::DoNotOptimize(report);
    }
}
// translate as a C program that checks its commands calls it, and as command_raw does.
void BM_C_TranslateChecked(benchmark::State& state) {
    board();
    char report[256];
    for (auto _ : state) {
        translate("1SV80000", report);
        benchmark::DoNotOptimize(get_ErrorStatus());
    }
}
void BM_Cpp_CommandRaw(benchmark::State& state) {
    const tx390::Board& b = board();
    for (auto _ : state) benchmark::DoNotOptimize(b.command_raw("1SV80000"));
}

BENCHMARK(BM_C_GetPos);
BENCHMARK(BM_Cpp_Position);
BENCHMARK(BM_C_MoveA);
BENCHMARK(BM_Cpp_MoveTo);
BENCHMARK(BM_C_Translate);
BENCHMARK(BM_C_TranslateChecked);
BENCHMARK(BM_Cpp_CommandRaw);

}  // namespace

BENCHMARK_MAIN();
