#include "command/translate.h"

#include <array>

#include "command/entry.h"
#include "command/executor.h"
#include "command/report.h"
#include "command/table.h"
#include "export_scope.h"
#include "generation.h"
#include "platform/platform.h"
#include "port/ports.h"

namespace tx390 {

namespace {

constexpr std::string_view kAxisIdentifier = kGeneration == Generation::A
                                                 ? "ERROR(translate): Axis identifier"
                                                 : "ERROR[translate]: Axis identifier";
constexpr std::string_view kNotFound = kGeneration == Generation::A
                                           ? "ERROR(translate): Command not found: "
                                           : "ERROR[translate]: Command not found: ";
constexpr uint8_t kCommandNotFoundCode = 101;

// Past this the next digit could overflow 32 bits, so the accumulator stops growing.
constexpr uint32_t kAccumulatorLimit = 214748364;

// The oldest generation's executor refuses 255, so a line without an axis runs on every axis.
constexpr uint8_t kNoAxisNamed = kAxis255MeansAll ? kNoAxis : 0;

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
    uint32_t accumulator = 0;
    for (; scan < p.line.size(); ++scan) {
        const auto ch = static_cast<unsigned char>(p.line[scan]);
        if (ch == '-') {
            negative = true;
        } else if (is_digit(ch)) {
            // Once past the limit the accumulator never shrinks, so every later digit is dropped.
            if (accumulator <= kAccumulatorLimit) accumulator = accumulator * 10 + (ch - '0');
        } else if (is_letter(ch)) {
            p.mnemonic[p.mnemonic_length++] = fold(ch);
        }
    }
    // Negation in two's complement: -2147483648 stays as it is.
    p.value = static_cast<int32_t>(negative ? 0u - accumulator : accumulator);

    p.entry = find_row(p.mnemonic_view());
    p.outcome =
        p.entry != nullptr ? ParsedCommand::Outcome::Found : ParsedCommand::Outcome::NotFound;
    return p;
}

}  // namespace tx390

using namespace tx390;

// A null report pointer is allowed: the command still runs and its report is dropped.
extern "C" void AXDRV_CALL translate(const char* text, char* report) {
    ExportScope scope{__func__, TextArgument{text}, OutputArgument{"report", report}};
    scope.shows_report(report);
    if constexpr (kHasErrorStatus) set_error(0);
    const ParsedCommand p = parse_command(text);
    Report out;
    switch (p.outcome) {
        case ParsedCommand::Outcome::BadAxis:
            out.set(kAxisIdentifier);
            break;
        case ParsedCommand::Outcome::NotFound:
            out.set(kNotFound);
            out.append(p.line);
            if constexpr (kHasErrorStatus) set_error(kCommandNotFoundCode);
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
