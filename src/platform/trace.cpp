// Bus trace: every port access appended to a file as "<in|out> <port> <value>", the port named by
// its offset from the base address (data, command, config, digital). A run of identical
// consecutive accesses (a ready poll, typically) is written once with "*N" appended.
// Lines beginning with '#' are comments. The format is read by tools and tests: keep it stable.
// A file that cannot be opened, or a write that fails (a full disk), is said once on stderr; a
// failed write ends the trace, and the program goes on untraced.
//
// Cost: a line is formatted by hand straight into the file's mapped window (a regular file on
// Linux) or into a block buffer (anything else), with no system call per access. When the
// outermost export returns, sync_trace() makes all of it survive the process being killed:
// in a window, the pending run is stored provisionally behind the finished lines, followed by a
// comment that fills the rest of the window (so that the file holds nothing but trace lines);
// a block buffer is written out in one call. Closing cuts a mapped file to its length.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "platform/platform.h"

namespace tx390::platform {

constinit bool g_trace_open = false;  // false once the trace has stopped

namespace {

// Constant-initialised, so that the load-time constructor may run before this file does.
constinit Backend g_traced_inner{};
constinit os::TraceFile g_file{};
constinit uint16_t g_base = 528;
// The file's name, for the messages. Never freed at exit: the last flush may still need it.
constinit std::string* g_path = nullptr;

// Where lines go: [g_begin, g_limit) is the window or the block buffer, g_end its end of
// finished lines. A window's last byte is kept for the comment's line break.
constinit char* g_begin = nullptr;
constinit char* g_end = nullptr;
constinit char* g_limit = nullptr;
constexpr size_t kBlock = 1 << 16;
constinit char g_block[kBlock]{};
// Room for the longest access line ("out digital 255*<20 digits>\n") and the comment's '#'.
constexpr size_t kMaxLine = 48;
// The longest comment line taken (without its line break); the block buffer holds many.
constexpr size_t kMaxComment = 4096;

struct Access {
    bool out;
    uint16_t port;
    uint8_t value;
    bool operator==(const Access&) const = default;
};

constinit Access g_pending{};
constinit uint64_t g_count = 0;  // 64 bits: a poll run may outlast 2^32 reads

bool mapped() {
    return g_file.stream == nullptr;
}

// A mapped file's length of finished lines while it has no window (opened, or flushed).
constinit uint64_t g_length = 0;

// The length of the finished lines in a mapped file.
uint64_t finished_length() {
    return g_begin != nullptr ? g_file.window_offset + static_cast<uint64_t>(g_end - g_begin)
                              : g_length;
}

void tell_cannot_write(int error) {
    os::tell(("tx390: cannot write the bus trace to \"" + *g_path + "\" (" +
              (error != 0 ? std::strerror(error) : "write error") +
              "); tracing stopped, the program goes on without it")
                 .c_str());
}

// A write failed: the trace ends where it failed, said once. Going on after a lost line would
// leave a hole in which a decoder sees protocol violations that never happened. A mapped file
// keeps its finished lines.
void stop_tracing() {
    const int error = errno;
    os::close_trace_file(g_file, finished_length());
    g_trace_open = false;
    g_begin = g_end = g_limit = nullptr;
    tell_cannot_write(error);
}

// Opens the window on at the end of the finished lines; its rest becomes one comment line.
bool move_window() {
    const uint64_t end = finished_length();
    g_begin = g_end = g_limit = nullptr;
    g_length = end;
    if (!os::map_trace_window(g_file, end)) return false;
    g_begin = g_file.window;
    g_end = g_begin + (end - g_file.window_offset);
    g_limit = g_begin + g_file.window_size - 1;
    std::memset(g_end, ' ', static_cast<size_t>(g_limit - g_end));
    *g_limit = '\n';
    *g_end = '#';
    return true;
}

// Hands the block buffer's lines to the file in one write.
bool write_block() {
    const size_t n = static_cast<size_t>(g_end - g_begin);
    g_end = g_begin;
    return n == 0 || std::fwrite(g_begin, 1, n, g_file.stream) == n;
}

// Room for one more line of up to `line` bytes and the comment's '#' after it; false when the
// trace has stopped. A fresh window or an emptied block has room for any line the library
// writes.
bool room(size_t line = kMaxLine) {
    if (!g_trace_open) return false;
    if (static_cast<size_t>(g_limit - g_end) > line) return true;
    if (mapped() ? move_window() : write_block()) return true;
    stop_tracing();
    return false;
}

char* put(char* p, const char* text) {
    while (*text != '\0') *p++ = *text++;
    return p;
}

char* put_decimal(char* p, uint64_t v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

char* put_pending(char* p) {
    static const char* const kNames[] = {"data ", "command ", "config ", "digital "};
    const auto offset = static_cast<uint16_t>(g_pending.port - g_base);
    p = put(p, g_pending.out ? "out " : "in ");
    p = put(p, offset < 4 ? kNames[offset] : "other ");
    p = put_decimal(p, g_pending.value);
    if (g_count > 1) {
        *p++ = '*';
        p = put_decimal(p, g_count);
    }
    *p++ = '\n';
    return p;
}

// A finished line (no line in it is longer than kMaxLine).
void write_text(const char* text) {
    if (!room()) return;
    g_end = put(g_end, text);
    if (mapped()) *g_end = '#';
}

void write_pending() {
    if (g_count == 0) return;
    if (room()) {
        g_end = put_pending(g_end);
        if (mapped()) *g_end = '#';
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
    char line[24];
    char* p = put_decimal(put(line, "# base "), base);
    *p++ = '\n';
    *p = '\0';
    write_text(line);
    if (g_traced_inner.ports_changed) g_traced_inner.ports_changed(base);
}

// Lets go of the file, saying so when its last bytes could not be written.
void close_trace() {
    flush_trace();
    if (!g_trace_open) return;
    const uint64_t length = finished_length();
    g_trace_open = false;
    g_begin = g_end = g_limit = nullptr;
    if (!os::close_trace_file(g_file, length)) tell_cannot_write(errno);
}

struct CloseAtExit {
    ~CloseAtExit() { close_trace(); }
} g_close_at_exit;

}  // namespace

void end_trace_unless_traced(const Backend& b) {
    if (b.port_in != traced_in) close_trace();
}

void trace_comment(const char* text, size_t length) {
    write_pending();
    if (length > kMaxComment || !room(length + 1)) return;
    // In a window the line break comes last: killed at any store, the file still holds only
    // whole lines, this one a comment cut short.
    g_end[length + 1] = '#';
    std::memcpy(g_end, text, length);
    g_end[length] = '\n';
    g_end += length + 1;
}

void flush_trace() {
    write_pending();
    if (!g_trace_open) return;
    if (!mapped()) {
        if (!write_block()) stop_tracing();
        return;
    }
    // The file cut to its lines, without the window's comment; the next line opens a window.
    g_length = finished_length();
    g_begin = g_end = g_limit = nullptr;
    if (!os::cut_trace_file(g_file, g_length)) stop_tracing();
}

void sync_trace() {
    if (!g_trace_open) return;
    if (!mapped()) {
        if (!write_block()) stop_tracing();
        return;
    }
    // The pending run, provisionally: the next access may still lengthen it.
    if (g_count != 0 && room()) {
        char* p = put_pending(g_end);
        *p = '#';
    }
}

Backend traced_backend(const Backend& inner, const char* path) {
    close_trace();
    delete g_path;
    g_path = new std::string(path);
    if (!os::open_trace_file(path, g_file)) {
        const int error = errno;
        os::tell(("tx390: cannot open the bus trace file \"" + *g_path + "\" (" +
                  std::strerror(error) + "); the program goes on without a trace")
                     .c_str());
        return inner;
    }
    g_trace_open = true;
    g_count = 0;
    if (mapped()) {
        g_begin = g_end = g_limit = nullptr;
        g_length = g_file.start;
        if (!move_window()) {
            stop_tracing();
            return inner;
        }
    } else {
        g_begin = g_end = g_block;
        g_limit = g_block + kBlock;
    }
    write_text("# tx390 bus trace\n");
    g_traced_inner = inner;
    Backend b = inner;
    b.port_in = traced_in;
    b.port_out = traced_out;
    b.ports_changed = traced_ports_changed;
    return b;
}

}  // namespace tx390::platform
