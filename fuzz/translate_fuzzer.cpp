// translate on any text, on a fresh simulated board. The report buffer has exactly the 129 bytes
// that axdrv.h asks a caller to give and ends where an inaccessible page begins; the text ends
// there too, so a read or write one byte too far faults at once. Every report must be
// terminated within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "command/translate.h"
#include "exports/exports.h"
#include "fresh_board.h"
#include "guarded_page.h"

namespace {

constexpr std::size_t kReportBytes = 129;
// translate looks at no more than the first 255 characters of a text.
constexpr std::size_t kTextLook = 255;

const tx390::test::GuardedPage text_page;
const tx390::test::GuardedPage report_page;

// A text of 255 characters or more is given as its first 255, unterminated; a shorter one with its
// terminator as the last byte before the guard.
const char* guarded_text(const uint8_t* data, std::size_t size) {
    if (size >= kTextLook) return text_page.place(data, kTextLook);
    char* text = text_page.tail(size + 1);
    std::memcpy(text, data, size);
    text[size] = '\0';
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* text = guarded_text(data, size);
    const tx390::ParsedCommand parsed = tx390::parse_command(text);
    if (parsed.outcome == tx390::ParsedCommand::Outcome::Found &&
        tx390::fuzz::waits_too_long(*parsed.entry, parsed.value)) {
        return -1;
    }

    tx390::fuzz::start_on_fresh_board();
    char* report = report_page.tail(kReportBytes);
    std::memset(report, 'X', kReportBytes);
    translate(text, report);
    if (std::memchr(report, '\0', kReportBytes) == nullptr) __builtin_trap();
    return 0;
}
