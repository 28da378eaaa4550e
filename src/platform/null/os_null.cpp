// The do-nothing operating system: the smallest complete set of what the platform layer needs of
// an OS (os.h, the board lock of board_lock.h, the hardware backend). It reaches no ports, reads
// no configuration, loads no library and opens no file, so the library built on it runs as a
// board that is absent. Copy this file to start a port to a new OS, then replace one function at
// a time (docs/HACKING.md, "A new operating system"); tests/platform builds the library on it so
// that it keeps up with os.h.
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/board_lock.h"
#include "platform/os.h"
#include "platform/platform.h"

namespace tx390::platform {

namespace os {

const std::span<const char* const> kSimulatorFiles{};  // no shared libraries to load
const bool kSimulatorLoadsAfterAttach = false;
const bool kWaitsSleep = false;  // the waits poll the clock instead

uint32_t ticks_ms() {
    // The one thing a port cannot leave out: every wait and delay counts these ticks.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void sleep_until_tick(uint32_t) {}
void pump_once() {}
int escape_key() {
    return 0;
}
bool take_cancel_request() {
    return false;
}

// No configuration: a process that cannot tell whether it runs with raised privileges must not
// be steered by its environment.
const char* config_variable(const char*) {
    return nullptr;
}

void tell(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

void* load_library_beside_this_one(std::span<const char* const>) {
    tell("tx390: this platform loads no libraries; the simulated board is not available");
    return nullptr;
}
void* find_symbol(void*, const char*) {
    return nullptr;
}
void unload_library(void*) {}

// No trace file: the trace says once that it cannot open one, and the program runs untraced.
bool open_trace_file(const char*, TraceFile&) {
    errno = ENOSYS;
    return false;
}
bool map_trace_window(TraceFile&, uint64_t) {
    errno = ENOSYS;
    return false;
}
bool write_trace_stream(TraceFile&, const char*, size_t) {
    errno = ENOSYS;
    return false;
}
bool cut_trace_file(TraceFile&, uint64_t) {
    errno = ENOSYS;
    return false;
}
bool close_trace_file(TraceFile&, uint64_t) {
    errno = ENOSYS;
    return false;
}

LockAttempt lock_board(uint16_t) {
    return {LockAttempt::Result::unavailable, 0, "no board locks on this platform"};
}
void unlock_board() {}

}  // namespace os

// No port access: the absent board, whose reads give 0xFF as an empty bus does.
Backend hardware_backend() {
    return absent_backend();
}

void detach() {}

}  // namespace tx390::platform
