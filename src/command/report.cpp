/*
 * Builds a command's report in a fixed buffer: the number, label and name appenders pass their
 * text to append, which alone enforces the limit.
 */
#include "command/report.h"

#include <algorithm>
#include <cstring>

#include "base/decimal.h"
#include "chip/entry.h"

namespace tx390 {

void Report::append(std::string_view text) {
    // length_ never exceeds kReportMax, so this cannot wrap; at 250, ten characters are cut to
    // five.
    const std::size_t n = std::min(text.size(), kReportMax - length_);
    if (n == 0) return;  // an empty view may carry a null pointer
    std::memcpy(text_ + length_, text.data(), n);
    length_ += n;
}

void Report::append_number(int64_t value) {
    char digits[kDecimalMax];
    append({digits, static_cast<std::size_t>(put_decimal(digits, value) - digits)});
}

void Report::append_label(uint8_t axis) {
    if (axis == 1) {
        append("1");
        return;
    }
    // Only the last digit shows: axis 12 gives "  2".
    const char label[3] = {' ', ' ', static_cast<char>('0' + axis % 10)};
    append({label, 3});
}

void Report::append_name(const CommandEntry& entry) {
    append(entry_name(entry));
}

void Report::write_to(char* out, std::size_t capacity) const {
    if (out == nullptr || capacity == 0) return;
    // Up to the first zero character, as a text.
    std::size_t n = std::min(view().find('\0'), length_);
    // One byte stays for the terminator: a capacity of 129 takes at most 128 characters.
    n = std::min(n, capacity - 1);
    std::memcpy(out, text_, n);
    out[n] = '\0';
}

}  // namespace tx390
