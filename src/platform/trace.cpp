// Bus trace: every port access appended to a file as "<in|out> <port> <value>", the port named by
// its offset from the base address (data, command, config, digital). A run of identical
// consecutive accesses (a ready poll, typically) is written once with "*N" appended.
// Lines beginning with '#' are comments. The format is read by tools and tests: keep it stable.
// A file that cannot be opened, or a write that fails (a full disk), is said once on stderr; a
// failed write ends the trace, and the program goes on untraced.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "platform/platform.h"

namespace tx390::platform {

namespace {

// Constant-initialised, so that the load-time constructor may run before this file does.
constinit Backend g_traced_inner{};
constinit FILE* g_file = nullptr;  // null once the trace has stopped
constinit uint16_t g_base = 528;
// The file's name, for the messages. Never freed at exit: the last flush may still need it.
constinit std::string* g_path = nullptr;

struct Access {
    bool out;
    uint16_t port;
    uint8_t value;
    bool operator==(const Access&) const = default;
};

constinit Access g_pending{};
constinit unsigned long g_count = 0;

const char* port_name(uint16_t port) {
    static const char* const kNames[] = {"data", "command", "config", "digital"};
    const auto offset = static_cast<uint16_t>(port - g_base);
    return offset < 4 ? kNames[offset] : "other";
}

void tell_cannot_write(int error) {
    os::tell(("tx390: cannot write the bus trace to \"" + *g_path + "\" (" +
              (error != 0 ? std::strerror(error) : "write error") +
              "); tracing stopped, the program goes on without it")
                 .c_str());
}

// A write failed: the trace ends where it failed, said once. Going on after a lost line would
// leave a hole in which a decoder sees protocol violations that never happened.
void stop_tracing() {
    const int error = errno;
    std::fclose(g_file);
    g_file = nullptr;
    tell_cannot_write(error);
}

// One whole line in one write, so that an unbuffered file (Windows) costs one system call a line
// and no other writer's bytes land inside it. The error flag is the stream's own: no system call.
template <typename... Args>
void write_line(const char* format, Args... args) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, format, args...);
    if (n > 0) std::fwrite(line, 1, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1, g_file);
    if (std::ferror(g_file)) stop_tracing();
}

void write_pending() {
    if (g_count == 0 || g_file == nullptr) return;
    if (g_count == 1) {
        write_line("%s %s %u\n", g_pending.out ? "out" : "in", port_name(g_pending.port),
                   unsigned{g_pending.value});
    } else {
        write_line("%s %s %u*%lu\n", g_pending.out ? "out" : "in", port_name(g_pending.port),
                   unsigned{g_pending.value}, g_count);
    }
    g_count = 0;
}

void record(const Access& a) {
    if (g_count != 0 && a == g_pending) {
        ++g_count;
        return;
    }
    write_pending();
    g_pending = a;
    g_count = 1;
}

uint8_t traced_in(uint16_t port) {
    const uint8_t v = g_traced_inner.port_in(port);
    record({false, port, v});
    return v;
}

void traced_out(uint16_t port, uint8_t value) {
    record({true, port, value});
    g_traced_inner.port_out(port, value);
}

void traced_ports_changed(uint16_t base) {
    write_pending();
    g_base = base;
    if (g_file) write_line("# base %u\n", unsigned{base});
    if (g_traced_inner.ports_changed) g_traced_inner.ports_changed(base);
}

struct FlushAtExit {
    ~FlushAtExit() { flush_trace(); }
} g_flush_at_exit;

// Lets go of the file, saying so when its last bytes could not be written.
void close_trace() {
    flush_trace();
    if (g_file == nullptr) return;
    const bool closed = std::fclose(g_file) == 0;
    g_file = nullptr;
    if (!closed) tell_cannot_write(errno);
}

}  // namespace

void flush_trace() {
    write_pending();
    if (g_file != nullptr && std::fflush(g_file) != 0) stop_tracing();
}

Backend traced_backend(const Backend& inner, const char* path) {
    close_trace();
    delete g_path;
    g_path = new std::string(path);
    g_file = os::open_trace_file(path);
    if (g_file == nullptr) {
        const int error = errno;
        os::tell(("tx390: cannot open the bus trace file \"" + *g_path + "\" (" +
                  std::strerror(error) + "); the program goes on without a trace")
                     .c_str());
        return inner;
    }
    write_line("%s\n", "# tx390 bus trace");
    g_traced_inner = inner;
    Backend b = inner;
    b.port_in = traced_in;
    b.port_out = traced_out;
    b.ports_changed = traced_ports_changed;
    return b;
}

}  // namespace tx390::platform
