// Bus trace: every port access appended to a file as "<in|out> <port> <value>", the port named by
// its offset from the base address (data, command, config, digital). A run of identical
// consecutive accesses (a ready poll, typically) is written once with "*N" appended.
// Lines beginning with '#' are comments. The format is read by tools and tests: keep it stable.
// A file that cannot be opened, or a write that fails (a full disk, a FIFO whose reader went
// away), is said once on stderr; a failed write ends the trace, and the program goes on untraced.
//
// Cost: a line is formatted by hand straight into the file's mapped window (a regular file on
// Linux) or into a block buffer (anything else), with no system call per access. A window's
// bytes are one comment line of blanks before any line is written into it ('#', spaces, a line
// break: see os::map_trace_window), and each line goes in with its first byte last, behind
// the '#' that keeps the bytes before that store a comment: the file holds whole trace lines
// at every store, so that a kill at any moment leaves a trace the decoder reads. When the
// outermost export returns, sync_trace() ends the run being counted, so that a kill after the
// return keeps all of the export; a block buffer is written out then in one call. Closing cuts
// a mapped file to its length.
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/decimal.h"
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
// finished lines. A window's last byte is kept for its comment's line break.
constinit char* g_begin = nullptr;
constinit char* g_end = nullptr;
constinit char* g_limit = nullptr;
constexpr size_t kBlock = 1 << 16;
constinit char g_block[kBlock]{};
// Room for the longest access line ("out digital 255*<20 digits>\n"), the '#' after it and the
// blanks that its formatting copies past it.
constexpr size_t kMaxLine = 48;
// The longest comment line taken (without its line break); the block buffer holds many.
constexpr size_t kMaxComment = 4096;
static_assert(kMaxComment + kMaxLine < os::kMinTraceWindow && kMaxComment + kMaxLine < kBlock,
              "a fresh window or an emptied block takes any line");

struct Access {
    bool out;
    uint16_t port;
    uint8_t value;
    bool operator==(const Access&) const = default;
};

constinit Access g_pending{};
constinit uint64_t g_count = 0;  // 64 bits: a poll run may outlast 2^32 reads

bool mapped() {
    return g_file.mapped;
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

// Opens the window at the end of the finished lines; it holds one blank comment line.
bool move_window() {
    const uint64_t end = finished_length();
    g_begin = g_end = g_limit = nullptr;
    g_length = end;
    if (!os::map_trace_window(g_file, end)) return false;
    g_begin = g_file.window;
    g_end = g_begin + (end - g_file.window_offset);
    g_limit = g_begin + g_file.window_size - 1;
    return true;
}

// Hands the block buffer's lines to the file in one write.
bool write_block() {
    const size_t n = static_cast<size_t>(g_end - g_begin);
    g_end = g_begin;
    return n == 0 || os::write_trace_stream(g_file, g_begin, n);
}

// Room for one more line of up to `line` bytes and the '#' after it; false when the trace has
// stopped. A fresh window or an emptied block has room for any line the library writes.
bool room(size_t line = kMaxLine) {
    if (!g_trace_open) return false;
    if (static_cast<size_t>(g_limit - g_end) > line) return true;
    if (mapped() ? move_window() : write_block()) return true;
    stop_tracing();
    return false;
}

// The line at g_end, in place up to end but for its line break (end[-1]) and its byte at held,
// becomes finished: the '#' behind it, its line break, then that byte. Before the last store the
// line is a comment that the decoder passes over, never a long blank line: an access line's
// first byte is held back (the '#' that stood there stays), a comment's third, so that a story
// line ("# call ...") reads as one only when whole. In a block the same stores are merely
// harmless.
void finish_line(char* end, size_t held, char byte) {
    *end = '#';
    // Stored in this order, as a killed process leaves them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    end[-1] = '\n';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_end[held] = byte;
    g_end = end;
}

// A comment line (text begins with '#', length at most kMaxComment, no line break). Its third
// byte is a blank in the window's comment until it is stored last.
void write_comment(const char* text, size_t length) {
    if (!room(length + 1)) return;
    const size_t held = length > 2 ? 2 : 0;
    std::memcpy(g_end, text, held);
    std::memcpy(g_end + held + 1, text + held + 1, length - held - 1);
    finish_line(g_end + length + 1, held, text[held]);
}

// Texts copied whole, blank-filled: the blanks past a text land where blanks stand already.
template <size_t N>
struct Piece {
    char text[N];
    uint8_t length;
};

// "in data ", ..., "out other ": [out][port offset, 4 for a port outside the four].
constexpr auto kAccessHeads = [] {
    const char* const directions[] = {"in ", "out "};
    const char* const ports[] = {"data ", "command ", "config ", "digital ", "other "};
    std::array<std::array<Piece<16>, 5>, 2> heads{};
    for (int out = 0; out < 2; ++out) {
        for (int port = 0; port < 5; ++port) {
            Piece<16>& head = heads[out][port];
            for (char& c : head.text) c = ' ';
            uint8_t n = 0;
            for (const char* t = directions[out]; *t != '\0'; ++t) head.text[n++] = *t;
            for (const char* t = ports[port]; *t != '\0'; ++t) head.text[n++] = *t;
            head.length = n;
        }
    }
    return heads;
}();

// "0" to "255".
constexpr auto kValues = [] {
    std::array<Piece<4>, 256> values{};
    for (int v = 0; v < 256; ++v) {
        Piece<4>& value = values[v];
        for (char& c : value.text) c = ' ';
        const char digits[] = {static_cast<char>('0' + v / 100),
                               static_cast<char>('0' + v / 10 % 10),
                               static_cast<char>('0' + v % 10)};
        const int first = v >= 100 ? 0 : v >= 10 ? 1 : 2;
        value.length = static_cast<uint8_t>(3 - first);
        for (int i = first; i < 3; ++i) value.text[i - first] = digits[i];
    }
    return values;
}();

// The pending run's line at g_end, all of it but its first byte (returned through first) and its
// line break; returns its end.
char* put_pending(char& first) {
    const auto offset = static_cast<uint16_t>(g_pending.port - g_base);
    const Piece<16>& head = kAccessHeads[g_pending.out][offset < 4 ? offset : 4];
    const Piece<4>& value = kValues[g_pending.value];
    first = head.text[0];
    std::memcpy(g_end + 1, head.text + 1, sizeof head.text - 1);
    char* p = g_end + head.length;
    std::memcpy(p, value.text, sizeof value.text);
    p += value.length;
    if (g_count > 1) {
        *p++ = '*';
        p = put_decimal(p, g_count);
    }
    return p + 1;  // the line break's place
}

void write_pending() {
    if (g_count == 0) return;
    if (room()) {
        char first;
        char* end = put_pending(first);
        finish_line(end, 0, first);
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
    char line[24] = "# base ";
    const char* end = put_decimal(line + 7, base);
    write_comment(line, static_cast<size_t>(end - line));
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
    if (length == 0 || length > kMaxComment) return;
    write_comment(text, length);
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
    // The run ends with the export: a run never reaches across a call or return line anyway.
    write_pending();
    if (g_trace_open && !mapped() && !write_block()) stop_tracing();
}

Backend traced_backend(const Backend& inner, const char* path) {
    close_trace();
    delete g_path;
    g_path = new std::string(path);
    if (!os::open_trace_file(path, g_file)) {
        const int error = errno;
        os::tell(("tx390: cannot open the bus trace file \"" + *g_path + "\" (" +
                  (error == ENXIO ? "no process reads the FIFO" : std::strerror(error)) +
                  "); the program goes on without a trace")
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
    static constexpr char kHeading[] = "# tx390 bus trace";
    write_comment(kHeading, sizeof kHeading - 1);
    g_traced_inner = inner;
    Backend b = inner;
    b.port_in = traced_in;
    b.port_out = traced_out;
    b.ports_changed = traced_ports_changed;
    return b;
}

}  // namespace tx390::platform
