#include "platform/platform.h"

#include <cstring>
#include <string>

#include "platform/os.h"

namespace tx390::platform {

namespace {

std::atomic<uint32_t> g_cancel_epoch{0};

uint8_t absent_in(uint16_t) {
    return 0xFF;
}
void absent_out(uint16_t, uint8_t) {}

// Constant-initialised: the load-time step may run before this file's dynamic initialisers,
// which would otherwise reset the backend it has just chosen.
constexpr Backend kAbsent{absent_in,      absent_out, os::ticks_ms,        os::pump_once,
                          os::escape_key, nullptr,    os::sleep_until_tick};
using LoadStep = void (*)();
constinit LoadStep g_deferred_step = nullptr;  // the load step an attach had to defer

int no_key() {
    return 0;
}

void set_backend(const Backend& b) {
    detail::g_backend = b;
    if (detail::g_backend.escape_state == nullptr) detail::g_backend.escape_state = no_key;
}

enum class Bus { hardware, simulated, absent };

Bus configured_bus() {
    const char* bus = os::config_variable("TX390_BUS");
    if (bus == nullptr || std::strcmp(bus, "hw") == 0) return Bus::hardware;
    if (std::strcmp(bus, "sim") == 0) return Bus::simulated;
    if (std::strcmp(bus, "none") != 0) {
        os::tell(("tx390: unknown TX390_BUS value \"" + std::string(bus) +
                  "\" (hw, sim, none); running as a board that is absent")
                     .c_str());
    }
    return Bus::absent;
}

// The backend of that bus, in the bus trace when TX390_TRACE names a file.
Backend make_backend(Bus bus) {
    Backend chosen = absent_backend();
    if (bus == Bus::hardware) {
        chosen = hardware_backend();
    } else if (bus == Bus::simulated && !simulated_backend(chosen)) {
        os::tell(
            "tx390: TX390_BUS=sim but the simulated board could not be loaded; running "
            "as a board that is absent");
    }
    const char* trace = os::config_variable("TX390_TRACE");
    if (trace != nullptr) chosen = traced_backend(chosen, trace);
    return chosen;
}

}  // namespace

constinit Backend detail::g_backend = kAbsent;
constinit std::atomic<bool> g_attach_pending{false};

void install_backend(const Backend& b) {
    end_trace_unless_traced(b);
    set_backend(b);
}

uint32_t cancel_epoch() {
    // The outside request is consumed by whichever poll sees it first; counted, it reaches all.
    if (os::take_cancel_request()) g_cancel_epoch.fetch_add(1, std::memory_order_acq_rel);
    return g_cancel_epoch.load(std::memory_order_acquire);
}

void raise_cancel() {
    g_cancel_epoch.fetch_add(1, std::memory_order_acq_rel);
}

Backend absent_backend() {
    return kAbsent;
}

void attach(void (*load_step)()) {
    const Bus bus = configured_bus();
    if (bus == Bus::simulated && os::kSimulatorLoadsAfterAttach) {
        g_deferred_step = load_step;
        g_attach_pending.store(true, std::memory_order_release);
        return;
    }
    set_backend(make_backend(bus));
    load_step();
}

void complete_attach() {
    // Cleared first: the load step itself calls exports, which must not come back here.
    if (!g_attach_pending.exchange(false, std::memory_order_acq_rel)) return;
    set_backend(make_backend(Bus::simulated));
    if (g_deferred_step != nullptr) g_deferred_step();
}

}  // namespace tx390::platform
