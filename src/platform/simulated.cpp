// Simulated-board backend: loads the simulator library into the process and takes the ports, the
// tick counter and the Escape key from it. The driver does not link against the simulator; it is
// found beside the driver library or through the loader's usual search.
#include <string>

#include "base/generation.h"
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

// The board's ports as this generation's chip: the simulated board carries the chip that the
// driver asking for them was written for (the older chip for axdrv_a), so that every library of
// a process meets its own chip. A simulator without that entry point offers its plain ports.
bool resolve_ports(void* lib, Backend& sim) {
    // The simulator names its chips by the generation that first spoke them: 1 the older, 3 the
    // newer.
    constexpr int kSimulatedChip = kTraits.chip == Chip::Older ? 1 : 3;
    using DriverBus = int (*)(int, uint8_t (**)(uint16_t), void (**)(uint16_t, uint8_t));
    const auto driver_bus =
        reinterpret_cast<DriverBus>(os::find_symbol(lib, "tx390sim_driver_bus"));
    if (driver_bus != nullptr && driver_bus(kSimulatedChip, &sim.port_in, &sim.port_out) == 0) {
        return true;
    }
    return resolve(lib, "tx390sim_port_in", sim.port_in) &&
           resolve(lib, "tx390sim_port_out", sim.port_out);
}

bool resolve_all(void* lib, Backend& sim) {
    if (!resolve_ports(lib, sim) || !resolve(lib, "tx390sim_ticks_ms", sim.ticks_ms) ||
        !resolve(lib, "tx390sim_escape", sim.escape_state)) {
        return false;
    }
    // The board knows whether its time is real (and then where its milliseconds begin); in fast
    // mode its sleep returns at once, so that the run stays the same tick reading for reading.
    return !os::kWaitsSleep || resolve(lib, "tx390sim_sleep_until", sim.sleep_until);
}

}  // namespace

bool simulated_backend(Backend& b) {
    void* lib = os::load_library_beside_this_one(os::kSimulatorFiles);
    if (lib == nullptr) return false;
    // The message pump stays the OS's: an application's windows keep working on the simulator.
    Backend sim = absent_backend();
    if (!resolve_all(lib, sim)) {
        // Not a board this library can use: let go of it instead of keeping it loaded for nothing.
        os::unload_library(lib);
        return false;
    }
    b = sim;
    return true;
}

}  // namespace tx390::platform
