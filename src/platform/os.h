// What the platform layer needs of the operating system, one implementation per OS
// (os_linux.cpp, os_windows.cpp). Only the backends and the attach step use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace tx390::platform::os {

// 32-bit wrapping millisecond tick counter (Linux CLOCK_MONOTONIC, Windows GetTickCount).
uint32_t ticks_ms();

// Sleeps until ticks_ms() reads tick or later (a tick at most 2^31 - 1 ms ahead); a signal may end
// it early. On Windows it returns at once: waits there spin so that the message pump keeps
// running as often as ever.
void sleep_until_tick(uint32_t tick);
// Whether sleep_until_tick sleeps on this OS (so that the simulated board's sleep is used too).
extern const bool kWaitsSleep;

// One pass of the calling thread's message pump: at most one message removed and dispatched.
// Nothing on Linux, which has no per-thread message queue.
void pump_once();

// The Escape key: nonzero when down now or pressed since the previous query. 0 on Linux.
int escape_key();

// The application's cancel request from outside the library's own flag (on Windows the
// per-process event that axdrv_ext.h's axdrv_cancel sets); consumed by the query.
bool take_cancel_request();

// A configuration variable of the process environment, or null when unset or empty. The
// pointer stays valid until the next call for the same name. A process with raised privileges
// (setuid) sees none, so that an unprivileged caller cannot steer it.
const char* config_variable(const char* name);

// One line (no line break) for the person running the program: stderr, and on Windows also
// the debugger's output.
void tell(const char* line);

// A shared library found beside the module that holds this code, or else through the
// loader's search without the current directory, under the first of file_names that loads;
// null when none can be loaded (tell() then said why). The library stays loaded for the life of
// the process unless unload_library lets go of it.
void* load_library_beside_this_one(std::span<const char* const> file_names);
void* find_symbol(void* library, const char* name);
// Lets go of a library that load_library_beside_this_one loaded and that turned out unusable.
void unload_library(void* library);

// The simulated board's file names on this OS, the preferred one first.
extern const std::span<const char* const> kSimulatorFiles;

// The bus trace file, opened for appending. A regular file on Linux is written through a
// window of memory mapped onto it: a store there is in the file even when the process is
// killed the next instant, and costs no system call. Anything else (a pipe, a device, every
// file on Windows) is a stream that the trace writes in whole blocks. Nothing of it blocks the
// program but a stream's write waiting for its reader, and no write raises a signal in it.
struct TraceFile {
    bool mapped = false;          // written through the window, else a stream
    std::FILE* stream = nullptr;  // the stream on Windows
    int fd = -1;                  // the file on Linux, mapped or a stream
    char* window = nullptr;       // the mapping, window_size bytes from window_offset on
    size_t window_size = 0;
    uint64_t window_offset = 0;
    uint64_t start = 0;  // the file's length when opened: the window starts there
};
// False with errno set when it cannot be opened; ENXIO for a FIFO that no process reads, which
// is refused at once rather than waited for.
bool open_trace_file(const char* path, TraceFile& file);
// Moves the window so that it starts at the page that holds offset and reaches room bytes beyond
// it: kTraceWindow, or when the file cannot grow by that much (a file system with less room, a
// file size limit) as many as it can, down to kMinTraceWindow. Before the window maps them, those
// bytes are written as one comment line of blanks ('#', spaces, a line break): so the file grows
// only by whole trace lines, whatever moment the process dies, and a full disk fails here, with
// errno set, instead of at a store.
constexpr size_t kTraceWindow = size_t{1} << 20;
constexpr size_t kMinTraceWindow = size_t{8} << 10;
bool map_trace_window(TraceFile& file, uint64_t offset);
// Writes all of data to a stream. False with errno set (EPIPE when the reader went away).
bool write_trace_stream(TraceFile& file, const char* data, size_t size);
// Unmaps the window and cuts a mapped file to length bytes. False with errno set on failure.
bool cut_trace_file(TraceFile& file, uint64_t length);
// Lets go of the file, a mapped one cut to length bytes. False with errno set when that fails.
bool close_trace_file(TraceFile& file, uint64_t length);

// Whether the simulated board must wait for the first call into the library before it is
// loaded: the load-time step runs inside the OS's library-attach notification, and on Windows
// that holds the loader lock, under which loading another library is unsafe.
extern const bool kSimulatorLoadsAfterAttach;

}  // namespace tx390::platform::os
