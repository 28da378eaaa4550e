// execute with any eight bytes of CommandEntry, any axis and any value, on a fresh simulated board
// of one to eight axes. The report buffer has exactly the 256 bytes that axdrv.h asks a caller to
// give and ends where an inaccessible page begins, so a write one byte too far faults at once.
// Every report must be terminated within its buffer.
//
// Input: the entry's 8 bytes, the axis and the value (32 bits each, little-endian), then one byte
// whose value modulo 8 chooses the board's axis count minus one (4 axes without it); missing
// bytes are 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exports/exports.h"
#include "fresh_board.h"
#include "guarded_page.h"

namespace {

constexpr std::size_t kReportBytes = 256;

const tx390::test::GuardedPage report_page;

struct Call {
    CommandEntry entry;
    int32_t axis;
    int32_t value;
    int board_axes;
};

Call call_from(const uint8_t* data, std::size_t size) {
    uint8_t bytes[17] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    Call c{};
    std::memcpy(&c.entry, bytes, sizeof c.entry);
    std::memcpy(&c.axis, bytes + 8, sizeof c.axis);
    std::memcpy(&c.value, bytes + 12, sizeof c.value);
    c.board_axes = size > 16 ? 1 + bytes[16] % 8 : 4;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Call c = call_from(data, size);
    if (tx390::fuzz::waits_too_long(c.entry, c.value)) return -1;

    tx390::fuzz::start_on_fresh_board(c.board_axes);
    char* report = report_page.tail(kReportBytes);
    std::memset(report, 'X', kReportBytes);
    execute(c.axis, c.entry, c.value, report);
    if (std::memchr(report, '\0', kReportBytes) == nullptr) __builtin_trap();
    return 0;
}
