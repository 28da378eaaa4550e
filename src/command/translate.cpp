#include "command/translate.h"

#include <array>

#include "base/generation.h"
#include "chip/entry.h"
#include "chip/table.h"
#include "command/executor.h"
#include "command/report.h"
#include "exports/export_scope.h"
#include "platform/platform.h"
#include "port/ports.h"

namespace tx390 {

namespace {

constexpr const TranslateReports& kReports = kTraits.reports.translate;

// The largest magnitude a 32-bit value has, that of -2147483648. The digits' magnitude stops
// growing once past it, so it never overflows and never comes back into range.
constexpr uint64_t kMagnitudeLimit = uint64_t{1} << 31;

// Whether the number typed is a signed 32-bit value: a number that does not fit is refused
// rather than wrapped, so the value sent is always the value typed.
constexpr bool fits_32_bits(uint64_t magnitude, bool negative) {
    return magnitude < kMagnitudeLimit || (negative && magnitude == kMagnitudeLimit);
}

// The oldest generation's executor refuses 255, so a line without an axis runs on every axis.
constexpr uint8_t kNoAxisNamed = kTraits.axis255_means_all ? kNoAxis : 0;

constexpr std::size_t kRows = CommandTable.size();

// Every row must be reachable by exactly one mnemonic of two or three letters, none of them
// NUL, so that a mnemonic packed into the low bytes of a word names at most one row.
constexpr bool mnemonics_are_distinct_and_short() {
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::string_view m = entry_mnemonic(CommandTable[i]);
        if (m.size() != 2 && m.size() != 3) return false;
        for (const char c : m) {
            if (c == '\0') return false;
        }
        for (std::size_t j = i + 1; j < kRows; ++j) {
            if (entry_mnemonic(CommandTable[j]) == m) return false;
        }
    }
    return true;
}
static_assert(mnemonics_are_distinct_and_short());
static_assert(kRows < 255);

// A mnemonic of two or three characters as one word, first character in the low byte.
constexpr uint32_t pack(std::string_view m) {
    uint32_t key = 0;
    for (std::size_t i = m.size(); i-- > 0;) key = key << 8 | static_cast<unsigned char>(m[i]);
    return key;
}

// A perfect hash of the table's mnemonics, found when the library is compiled: the multiplier
// is the first that sends no two rows to one slot. A lookup is one multiplication, one slot
// and one comparison, whatever the mnemonic.
constexpr int kSlotBits = 10;
constexpr uint8_t kNoRow = 255;

struct MnemonicHash {
    uint32_t multiplier = 0;
    std::array<uint8_t, 1u << kSlotBits> rows{};
    std::array<uint32_t, kRows> keys{};

    constexpr std::size_t slot(uint32_t key) const {
        return (key * multiplier) >> (32 - kSlotBits);
    }
};

constexpr MnemonicHash make_hash() {
    MnemonicHash h;
    for (std::size_t i = 0; i < kRows; ++i) h.keys[i] = pack(entry_mnemonic(CommandTable[i]));
    for (uint32_t m = 0x9E3779B1u;; m += 2) {
        h.multiplier = m;
        h.rows.fill(kNoRow);
        bool collided = false;
        for (std::size_t i = 0; i < kRows && !collided; ++i) {
            uint8_t& slot = h.rows[h.slot(h.keys[i])];
            collided = slot != kNoRow;
            slot = static_cast<uint8_t>(i);
        }
        if (!collided) return h;
    }
}

constexpr MnemonicHash kHash = make_hash();

constexpr bool is_trimmed(unsigned char ch) {
    return ch >= 1 && ch <= 32;
}
constexpr bool is_digit(unsigned char ch) {
    return ch >= '0' && ch <= '9';
}
// "A" to "z", with the six characters between "Z" and "a", which no name contains.
constexpr bool is_letter(unsigned char ch) {
    return ch >= 'A' && ch <= 'z';
}
constexpr char fold(unsigned char ch) {
    return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - ('a' - 'A') : ch);
}

// The command line: the first kTextLook characters, trimmed at both ends, cut to 16.
std::string_view command_line(const char* text) {
    // A null text is an empty one; the view then still points at a text.
    if (text == nullptr) text = "";
    std::size_t length = 0;
    while (length < kTextLook && text[length] != '\0') ++length;
    std::size_t begin = 0;
    while (begin < length && is_trimmed(static_cast<unsigned char>(text[begin]))) ++begin;
    std::size_t end = length;
    while (end > begin && is_trimmed(static_cast<unsigned char>(text[end - 1]))) --end;
    const std::size_t cut = end - begin < kCommandLineMax ? end - begin : kCommandLineMax;
    return {text + begin, cut};
}

// A report that names the line, which then runs nothing, and the generation's code for it.
void refuse_line(Report& out, std::string_view report, std::string_view line,
                 axdrv_error_code code) {
    out.set(report);
    out.append(line);
    if constexpr (kTraits.has_error_status) set_error(code);
}

}  // namespace

const CommandEntry* find_row(std::string_view mnemonic) {
    // Every row's mnemonic has two or three characters: no other length can match.
    if (mnemonic.size() != 2 && mnemonic.size() != 3) return nullptr;
    const uint32_t key = pack(mnemonic);
    const uint8_t row = kHash.rows[kHash.slot(key)];
    if (row == kNoRow || kHash.keys[row] != key) return nullptr;
    return &CommandTable[row];
}

ParsedCommand parse_command(const char* text) {
    ParsedCommand p;
    p.line = command_line(text);
    std::size_t scan = 0;
    p.axis = kNoAxisNamed;
    if (!p.line.empty() && is_digit(static_cast<unsigned char>(p.line[0]))) {
        const auto digit = static_cast<uint8_t>(p.line[0] - '0');
        if (digit > kMaxAxes) {
            p.outcome = ParsedCommand::Outcome::BadAxis;
            return p;
        }
        p.axis = digit;
        scan = 1;
    }

    bool negative = false;
    uint64_t magnitude = 0;
    for (; scan < p.line.size(); ++scan) {
        const auto ch = static_cast<unsigned char>(p.line[scan]);
        if (ch == '-') {
            negative = true;
        } else if (is_digit(ch)) {
            if (magnitude <= kMagnitudeLimit) magnitude = magnitude * 10 + (ch - '0');
        } else if (is_letter(ch)) {
            p.mnemonic[p.mnemonic_length++] = fold(ch);
        }
    }

    p.entry = find_row(p.mnemonic_view());
    if (p.entry == nullptr) {
        p.outcome = ParsedCommand::Outcome::NotFound;
    } else if (!fits_32_bits(magnitude, negative)) {
        p.outcome = ParsedCommand::Outcome::OutOfRange;
    } else {
        p.outcome = ParsedCommand::Outcome::Found;
        // Negation in two's complement: -2147483648 stays as it is.
        const auto bits = static_cast<uint32_t>(magnitude);
        p.value = static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    return p;
}

}  // namespace tx390

using namespace tx390;

// A null report pointer is allowed: the command still runs and its report is dropped.
extern "C" void AXDRV_CALL translate(const char* text, char* report) {
    ExportScope scope{__func__, TextArgument{text}, OutputArgument{"report", report}};
    scope.shows_report(report);
    if constexpr (kTraits.has_error_status) set_error(AXDRV_NO_ERROR);
    const ParsedCommand p = parse_command(text);
    Report out;
    switch (p.outcome) {
        case ParsedCommand::Outcome::BadAxis:
            out.set(kReports.axis_identifier);
            break;
        case ParsedCommand::Outcome::NotFound:
            refuse_line(out, kReports.not_found, p.line, AXDRV_ERR_COMMAND_NOT_FOUND);
            break;
        case ParsedCommand::Outcome::OutOfRange:
            refuse_line(out, kReports.value_out_of_range, p.line, AXDRV_ERR_VALUE_OUT_OF_RANGE);
            break;
        case ParsedCommand::Outcome::Found: {
            WorkReport work;
            execute_into(p.axis, *p.entry, p.value, work.text, sizeof work.text);
            std::size_t n = 0;
            while (n + 1 < sizeof work.text && work.text[n] != '\0') ++n;
            out.set({work.text, n});
            break;
        }
    }
    out.write_to(report, kWorkReportSize);
}
