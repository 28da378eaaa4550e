// The cost of one port access on each path an application can end up on, built for Linux and for
// Windows so that the two can be set side by side (Google Benchmark is not available to the
// cross build):
//   - refused ports: Windows' hardware backend where the system refuses in/out (Wine, NT without
//     a port-access driver): the first access takes the trapped instruction, every later one
//     returns at once; on Linux the same state is the absent board that a refused ioperm gives;
//   - the simulated board through the seam: a status read, a long read, a two-word command.
//   out/default/bin/port_path_bench            out/win32/wine-run out/win32/bin/port_path_bench.exe
// Each figure is the best of several runs, each long enough to swamp the clock's resolution.
#include <chrono>
#include <cstdio>

#include "board/board.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"
#include "tx390sim.h"

namespace {

using namespace tx390;
using Clock = std::chrono::steady_clock;

volatile uint32_t g_sink;

// Nanoseconds per access of body(), which makes `accesses` port accesses per call.
template <class Body>
double ns_per_access(Body body, int accesses) {
    double best = 1e300;
    for (int run = 0; run < 7; ++run) {
        long calls = 0;
        const auto start = Clock::now();
        auto now = start;
        do {
            for (int i = 0; i < 1000; ++i) body();
            calls += 1000;
            now = Clock::now();
        } while (now - start < std::chrono::milliseconds(30));
        const double ns = std::chrono::duration<double, std::nano>(now - start).count();
        if (ns / static_cast<double>(calls) < best) best = ns / static_cast<double>(calls);
    }
    return best / accesses;
}

void report(const char* what, double ns) {
    std::printf("%-58s %10.1f ns\n", what, ns);
}

void refused_ports() {
#ifdef _WIN32
    platform::install_backend(platform::hardware_backend());
    const char* path = "hardware backend, refused by the system";
#else
    platform::install_backend(platform::absent_backend());
    const char* path = "absent board (refused ioperm)";
#endif
    const platform::Backend& b = platform::backend();
    const auto start = Clock::now();
    g_sink = b.port_in(529);  // on Windows: the one trapped instruction
    const double first = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    std::printf("%s\n", path);
    report("  first access", first);
    report("  every later access (read)", ns_per_access([&] { g_sink = b.port_in(529); }, 1));
    report("  every later access (write)", ns_per_access([&] { b.port_out(528, 0); }, 1));
}

void simulated_board() {
    tx390sim_configure("mode=fast");
    platform::Backend b{};
    if (!platform::simulated_backend(b)) {
        std::printf("simulated board: cannot be loaded\n");
        return;
    }
    platform::install_backend(b);
    initialise_library_state();
    select_axis(1);
    std::printf("simulated board (fast mode), through the seam\n");
    report("  status read (1 access)", ns_per_access([] { g_sink = board_status(); }, 1));
    report("  long read of the position (8 accesses), per access",
           ns_per_access([] { g_sink = static_cast<uint32_t>(get_qmc(55)); }, 8));
    report("  two-word command (13 accesses), per access",
           ns_per_access([] { set_qmc(17, 3145728); }, 13));
}

}  // namespace

int main() {
    // Before anything else: the process's first port instruction is the trapped one.
    refused_ports();
    simulated_board();
    return 0;
}
