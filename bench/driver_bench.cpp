// The driver's own cost per port access, through the exports an application calls, on the absent
// bus (the backend does nothing: what is left is the driver) and on the simulated board in fast
// mode; and the CPU time a real-time WaitStop takes against its wall time.
//   out/default/bin/driver_bench
// Each operation's port accesses are counted once before it is timed (the "accesses" counter),
// so that a build which saved time by skipping an access would show it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/state.h"
#include "board/board.h"
#include "chip/table.h"
#include "command/translate.h"
#include "exports/exports.h"
#include "platform/platform.h"
#include "tx390sim.h"

namespace {

using namespace tx390;

enum class Bus { absent, simulated };

platform::Backend bus_backend(Bus bus) {
    if (bus == Bus::absent) return platform::absent_backend();
    tx390sim_configure("mode=fast");
    platform::Backend b{};
    if (!platform::simulated_backend(b)) std::abort();
    return b;
}

// Every access of the operation below goes through these while it is counted.
platform::Backend g_counted;
long g_accesses = 0;

platform::Backend counting(const platform::Backend& inner) {
    g_counted = inner;
    platform::Backend b = inner;
    b.port_in = [](uint16_t port) {
        ++g_accesses;
        return g_counted.port_in(port);
    };
    b.port_out = [](uint16_t port, uint8_t value) {
        ++g_accesses;
        g_counted.port_out(port, value);
    };
    return b;
}

// A fresh library on the bus, the operation's accesses counted, then timed per access.
template <typename Operation>
void per_access(benchmark::State& state, Bus bus, Operation operation) {
    const platform::Backend b = bus_backend(bus);
    platform::install_backend(b);
    reset_state();
    initialise_library_state();
    operation();  // the first run may select an axis that later runs find selected
    platform::install_backend(counting(b));
    g_accesses = 0;
    operation();
    const long accesses = g_accesses;
    platform::install_backend(b);
    for (auto _ : state) operation();
    state.SetItemsProcessed(state.iterations() * accesses);
    state.counters["accesses"] = static_cast<double>(accesses);
    state.counters["ns_per_access"] =
        benchmark::Counter(static_cast<double>(state.iterations() * accesses),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void register_per_access() {
    for (const Bus bus : {Bus::absent, Bus::simulated}) {
        const char* on = bus == Bus::absent ? "Absent" : "Simulated";
        auto add = [&](const char* what, void (*operation)()) {
            benchmark::RegisterBenchmark(
                (std::string(what) + "/" + on).c_str(),
                [bus, operation](benchmark::State& s) { per_access(s, bus, operation); });
        };
        // A two-word command: poll, opcode, 4 × (poll + byte), poll, 2 checksum bytes.
        add("SetQmcTwoWord", [] { setQMC(17, 3145728); });
        add("GetPos", [] { benchmark::DoNotOptimize(get_pos(1)); });
        add("ExecuteTpAllAxes", [] {
            char report[256];
            execute(0, row::TP, 0, report);
            benchmark::DoNotOptimize(report);
        });
        add("Translate1SV80000", [] {
            char report[256];
            translate("1SV80000", report);
            benchmark::DoNotOptimize(report);
        });
    }
}

// translate's front end alone (cut, fold, parse, look up), before any command runs.
void register_front_end() {
    for (const char* text : {"1TP", "1DP300", "1SV80000", "1XYZ"}) {
        benchmark::RegisterBenchmark((std::string("ParseCommand/") + text).c_str(),
                                     [text](benchmark::State& s) {
                                         for (auto _ : s) {
                                             benchmark::DoNotOptimize(parse_command(text));
                                         }
                                     });
    }
}

// WaitStop on the simulated board in real time: a 20000-count move at 10000 counts/s, either
// way in turn. Counted meanwhile: the status reads of the wait (opcode 49 to the command port)
// and the simulated times between them.
long g_polls = 0;
uint32_t g_first_poll = 0;
uint32_t g_last_poll = 0;

void RealTimeWaitStop(benchmark::State& state) {
    if (tx390sim_configure("mode=realtime") != 0) std::abort();
    platform::Backend b{};
    if (!platform::simulated_backend(b)) std::abort();
    g_counted = b;
    b.port_out = [](uint16_t port, uint8_t value) {
        if (port == tx390::state().CommandPort && value == 49) {
            g_last_poll = tx390sim_now_ms();
            if (g_polls++ == 0) g_first_poll = g_last_poll;
        }
        g_counted.port_out(port, value);
    };
    platform::install_backend(b);
    reset_state();
    initialise_library_state();
    setQMC(17, 4 << 16);  // 4 counts per chip tick
    setQMC(18, 655);      // 0.01 counts per chip tick squared
    double cpu_s = 0;
    double wall_s = 0;
    long polls = 0;
    double gaps_ms = 0;
    int32_t distance = 20000;
    for (auto _ : state) {
        MoveR(1, distance);
        distance = -distance;
        const uint32_t start = tx390sim_now_ms();
        g_polls = 0;
        timespec c0{};
        timespec c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        const auto w0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WaitStop(1));
        const auto w1 = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        cpu_s += static_cast<double>(c1.tv_sec - c0.tv_sec) +
                 1e-9 * static_cast<double>(c1.tv_nsec - c0.tv_nsec);
        wall_s += std::chrono::duration<double>(w1 - w0).count();
        polls += g_polls;
        if (g_polls > 1)
            gaps_ms +=
                static_cast<double>(g_last_poll - g_first_poll) / static_cast<double>(g_polls - 1);
        state.counters["first_poll_ms"] = static_cast<double>(g_first_poll - start);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_percent"] = 100.0 * cpu_s / wall_s;
    state.counters["polls"] = static_cast<double>(polls) / runs;
    state.counters["ms_between_polls"] = gaps_ms / runs;
}

}  // namespace

int main(int argc, char** argv) {
    register_per_access();
    register_front_end();
    benchmark::RegisterBenchmark("RealTimeWaitStop", RealTimeWaitStop)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
