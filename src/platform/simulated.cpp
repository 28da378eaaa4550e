// Simulated-board backend: loads the simulator library into the process and takes the ports, the
// tick counter and the Escape key from it. The driver does not link against the simulator; it is
// found beside the driver library or through the loader's usual search.
#include <string>

#include "platform/os.h"
#include "platform/platform.h"

namespace tx390::platform {

namespace {

template <typename F>
bool resolve(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(os::find_symbol(lib, name));
    if (out == nullptr) os::tell((std::string("tx390: simulated board lacks ") + name).c_str());
    return out != nullptr;
}

}  // namespace

bool simulated_backend(Backend& b) {
    void* lib = os::load_library_beside_this_one(os::kSimulatorFiles);
    if (lib == nullptr) return false;
    // The message pump stays the OS's: an application's windows keep working on the simulator.
    Backend sim = absent_backend();
    if (!resolve(lib, "tx390sim_port_in", sim.port_in) ||
        !resolve(lib, "tx390sim_port_out", sim.port_out) ||
        !resolve(lib, "tx390sim_ticks_ms", sim.ticks_ms) ||
        !resolve(lib, "tx390sim_escape", sim.escape_state)) {
        return false;
    }
    // The board knows whether its time is real (and then where its milliseconds begin); in fast
    // mode its sleep returns at once, so that the run stays the same tick reading for reading.
    if (os::kWaitsSleep && !resolve(lib, "tx390sim_sleep_until", sim.sleep_until)) return false;
    b = sim;
    return true;
}

}  // namespace tx390::platform
