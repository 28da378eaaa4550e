#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tx390::platform {

namespace {

std::atomic<int> g_cancel{0};

uint8_t absent_in(uint16_t) {
    return 0xFF;
}
void absent_out(uint16_t, uint8_t) {}
void no_pump() {}
int no_escape() {
    return 0;
}

uint32_t monotonic_ms() {
    // CLOCK_MONOTONIC, not the coarse clock, whose step of several ms would stretch short waits.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Constant-initialised: the load-time constructor may run before this file's dynamic
// initialisers, which would otherwise reset the backend it has just chosen.
constexpr Backend kAbsent{absent_in, absent_out, monotonic_ms, no_pump, no_escape, nullptr};
constinit Backend g_inner = kAbsent;    // the chosen backend without the cancel flag
constinit Backend g_backend = kAbsent;  // what the library calls

int escape_with_cancel() {
    // Read both, so a key press and a raised flag are each consumed by one query.
    const int key = g_inner.escape_state ? g_inner.escape_state() : 0;
    const int flag = g_cancel.exchange(0, std::memory_order_acq_rel);
    return key != 0 || flag != 0;
}

void set_backend(const Backend& b) {
    g_inner = b;
    g_backend = b;
    g_backend.escape_state = escape_with_cancel;
}

}  // namespace

const Backend& backend() {
    return g_backend;
}

void install_backend(const Backend& b) {
    g_cancel.store(0);
    set_backend(b);
}

void raise_cancel() {
    g_cancel.store(1, std::memory_order_release);
}

Backend absent_backend() {
    return kAbsent;
}

const char* config_variable(const char* name) {
    return secure_getenv(name);
}

void select_backend() {
    Backend chosen = absent_backend();
    const char* bus = config_variable("TX390_BUS");
    if (bus == nullptr || *bus == '\0' || std::strcmp(bus, "hw") == 0) {
        chosen = hardware_backend();
    } else if (std::strcmp(bus, "sim") == 0) {
        if (!simulated_backend(chosen)) {
            std::fprintf(stderr,
                         "tx390: TX390_BUS=sim but the simulated board could not be "
                         "loaded; running as a board that is absent\n");
        }
    } else if (std::strcmp(bus, "none") != 0) {
        std::fprintf(stderr,
                     "tx390: unknown TX390_BUS value \"%s\" (hw, sim, none); running as "
                     "a board that is absent\n",
                     bus);
    }
    const char* trace = config_variable("TX390_TRACE");
    if (trace != nullptr && *trace != '\0') chosen = traced_backend(chosen, trace);
    set_backend(chosen);
}

}  // namespace tx390::platform
