// The platform seam: everything the library needs from outside the process, as one small table
// of functions chosen once when the library is loaded. Nothing above this layer knows which
// backend runs (hardware ports, the simulated board, or a test's scripted bus).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tx390::platform {

struct Backend {
    // Read one byte from a 16-bit I/O port. Must not block. A port nobody answers reads 0xFF,
    // as an empty ISA bus does.
    uint8_t (*port_in)(uint16_t port);
    // Write one byte to a 16-bit I/O port. Must not block; no confirmation.
    void (*port_out)(uint16_t port, uint8_t value);
    // Millisecond tick counter: 32 bits, wrapping, monotonic. Callers use only differences.
    uint32_t (*ticks_ms)();
    // One pass of the calling thread's message pump: dispatch at most one waiting message and
    // return at once when none waits. May be a no-op where there is no message queue.
    void (*pump_once)();
    // Escape key state: nonzero when the key is down now or has been pressed since the previous
    // call ("pressed since last query"); the call consumes the press. Must not block.
    int (*escape_state)();
    // The library is about to use the four ports from base on (base to base+3, each modulo
    // 65536). A hardware backend asks the OS for access here. May be null.
    void (*ports_changed)(uint16_t base);
    // Sleeps until ticks_ms would read tick (or later), taken as at most 2^31 - 1 ms ahead; may
    // return earlier (a signal), never later than the clock allows. Returns at once where the
    // clock does not pass while nobody reads it (the simulated board's fast mode) or where
    // waits must not sleep (Windows, whose waits dispatch messages). Null: never sleeps.
    void (*sleep_until)(uint32_t tick);
};

namespace detail {
// What the library calls, visible here so that a port access is one load and one indirect
// call. Written only by attach, complete_attach and install_backend.
extern constinit Backend g_backend;
}  // namespace detail

// The backend in use. Before attach() runs this is the absent board.
inline const Backend& backend() {
    return detail::g_backend;
}

// The load-time step, run once from the OS's library-attach notification: chooses the backend
// from the environment (TX390_BUS: "hw" default, "sim", "none"), wraps it in the bus trace when
// TX390_TRACE names a file, and runs load_step on it. Where the chosen backend cannot be set up
// inside that notification (the simulated board on Windows: loading its library under the
// loader lock is unsafe), the backend and load_step both wait for the first call into the
// library, made through enter_export().
void attach(void (*load_step)());

// The library is unloaded while the process goes on (Windows FreeLibrary): removes what the
// backend installed in the process, such as an exception handler.
void detach();

// The first statement of every export: finishes an attach that had to wait. One load and one
// branch otherwise.
void complete_attach();
extern std::atomic<bool> g_attach_pending;
inline void enter_export() {
    if (g_attach_pending.load(std::memory_order_acquire)) [[unlikely]]
        complete_attach();
}

// Installs a backend directly (tests, embedding). The trace is not applied, and a trace still
// open is closed unless b is the one traced_backend made: the calls on another backend would go
// into it without their accesses.
void install_backend(const Backend& b);

// The application's cancel request, as a count of the requests raised: raised asynchronously
// (signal handler, another thread) without a lock; a wait notes the count when it starts and
// ends when the count has moved on. So one request ends every wait running when it is raised,
// and a wait started later neither sees it nor takes it away from another.
void raise_cancel();
// The count now, with the requests that came from outside the library's flag (Windows: the
// DLL's named cancel event) counted in.
uint32_t cancel_epoch();

// The backends, for attach() and for tests.
Backend absent_backend();
Backend hardware_backend();
// Loads the simulated board; returns false (and leaves b untouched) when it cannot be loaded.
bool simulated_backend(Backend& b);
// Wraps inner so that every port access is also appended to the trace file at path. A file
// that cannot be opened leaves inner as it is; a write that fails stops the trace. Either is
// said once through os::tell.
Backend traced_backend(const Backend& inner, const char* path);
// Appends one comment line to the trace, after the run still being counted (which it ends):
// text is the line without its line break, starting with '#', at most 4096 bytes. Nothing when
// no trace is open.
void trace_comment(const char* text, size_t length);
// Closes the trace file, as at exit, unless b is the traced backend; the trace has stopped.
// Nothing when none is open.
void end_trace_unless_traced(const Backend& b);
// Writes out the trace's pending run and its buffer (a failure surfaces here, too).
void flush_trace();
// Makes everything traced so far survive the process being killed, the pending run included
// where the file is mapped. Run when the outermost export returns.
void sync_trace();
// True while a trace is being written: ExportScope's one branch for the call and return lines.
extern bool g_trace_open;

}  // namespace tx390::platform
