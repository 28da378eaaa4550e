// What loading a library adds to a process, and what the bus trace adds to an export.
//   out/default/bin/load_and_trace_bench
// Load: each iteration starts a fresh process (posix_spawn + wait), the empty one beside one
// linked against each library, whose load-time step runs on an absent bus (TX390_BUS=none).
// Trace: the same exports untraced and traced into a file, on the absent bus and on the
// simulated board in fast mode; the trace file is a real one in the temporary directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "chip/table.h"
#include "exports/exports.h"
#include "platform/platform.h"
#include "tx390sim.h"

extern char** environ;

namespace {

using namespace tx390;

// ---- load time ----

std::string bin_directory() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) std::abort();
    std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/') + 1);
}

// The environment of this process with the bus and the trace set as given.
std::vector<std::string> child_environment(const char* bus) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "TX390_", 6) != 0) env.emplace_back(*e);
    }
    env.push_back(std::string("TX390_BUS=") + bus);
    env.emplace_back("TX390_SIM=mode=fast");
    return env;
}

void StartProcess(benchmark::State& state, const char* program, const char* bus) {
    const std::string path = bin_directory() + program;
    std::vector<std::string> env_text = child_environment(bus);
    std::vector<char*> env;
    for (auto& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data()) != 0) {
            state.SkipWithError(("cannot start " + path).c_str());
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError((path + " failed").c_str());
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK_CAPTURE(StartProcess, empty, "load_probe_empty", "none")->UseRealTime();
BENCHMARK_CAPTURE(StartProcess, axdrv_c, "load_probe_axdrv_c", "none")->UseRealTime();
BENCHMARK_CAPTURE(StartProcess, axdrv_b, "load_probe_axdrv_b", "none")->UseRealTime();
BENCHMARK_CAPTURE(StartProcess, axdrv_a, "load_probe_axdrv_a", "none")->UseRealTime();
// The driver loading the simulated board and running the load-time step on it.
BENCHMARK_CAPTURE(StartProcess, axdrv_c_on_sim, "load_probe_axdrv_c", "sim")->UseRealTime();

// ---- trace ----

enum class Bus { absent, simulated };
enum class Trace { off, on };

std::string trace_path() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/tx390-bench-" + std::to_string(getpid()) +
           ".trace";
}

platform::Backend bus_backend(Bus bus) {
    if (bus == Bus::absent) return platform::absent_backend();
    static const platform::Backend sim = [] {
        tx390sim_configure("mode=fast");
        platform::Backend b{};
        if (!platform::simulated_backend(b)) std::abort();
        return b;
    }();
    return sim;
}

// The library on that bus, traced or not, set up as the load-time step would (its traffic
// goes into the trace, too); the trace file is removed afterwards.
class OnBus {
  public:
    OnBus(Bus bus, Trace trace) : path_(trace_path()) {
        std::remove(path_.c_str());
        platform::Backend b = bus_backend(bus);
        if (trace == Trace::on) b = platform::traced_backend(b, path_.c_str());
        platform::install_backend(b);
        initialise_library_state();
        axis_select(1);
    }
    ~OnBus() {
        platform::flush_trace();
        platform::install_backend(platform::absent_backend());
        std::remove(path_.c_str());
    }

  private:
    std::string path_;
};

// A two-word command with its checksum: 13 port accesses.
void SetQMC(benchmark::State& state, Bus bus, Trace trace) {
    const OnBus on(bus, trace);
    for (auto _ : state) setQMC(17, 3145728);
    state.SetItemsProcessed(state.iterations() * 13);
}

void GetPos(benchmark::State& state, Bus bus, Trace trace) {
    const OnBus on(bus, trace);
    for (auto _ : state) benchmark::DoNotOptimize(get_pos(1));
}

void ExecuteTPOnAllAxes(benchmark::State& state, Bus bus, Trace trace) {
    const OnBus on(bus, trace);
    char report[256];
    for (auto _ : state) {
        execute(0, row::TP, 0, report);
        benchmark::DoNotOptimize(report);
    }
}

void Translate1SV80000(benchmark::State& state, Bus bus, Trace trace) {
    const OnBus on(bus, trace);
    char report[256];
    for (auto _ : state) {
        translate("1SV80000", report);
        benchmark::DoNotOptimize(report);
    }
}

// A fixed count, so that a traced run writes a file of a known, moderate size.
constexpr int kIterations = 200000;

#define TRACED_PAIR(fn)                                                                       \
    BENCHMARK_CAPTURE(fn, absent_untraced, Bus::absent, Trace::off)->Iterations(kIterations); \
    BENCHMARK_CAPTURE(fn, absent_traced, Bus::absent, Trace::on)->Iterations(kIterations);    \
    BENCHMARK_CAPTURE(fn, sim_untraced, Bus::simulated, Trace::off)->Iterations(kIterations); \
    BENCHMARK_CAPTURE(fn, sim_traced, Bus::simulated, Trace::on)->Iterations(kIterations)

TRACED_PAIR(SetQMC);
TRACED_PAIR(GetPos);
TRACED_PAIR(ExecuteTPOnAllAxes);
TRACED_PAIR(Translate1SV80000);

}  // namespace

BENCHMARK_MAIN();
