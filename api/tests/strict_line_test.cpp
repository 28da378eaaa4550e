// tx390's strictness about text command lines: which lines it refuses and why, and that every line
// it lets through is read by the library exactly as typed.
#include "tx390/strict_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "base/state.h"
#include "command/translate.h"

namespace tx390 {
namespace {

using namespace std::string_literals;

struct Refused {
    std::string line;
    const char* says;  // a piece of the reason
};

TEST(StrictLine, RefusesWhatTheLibraryWouldReadAsAnotherCommandOrValue) {
    const Refused cases[] = {
        // Characters the library skips, or takes into the mnemonic.
        {"1MA1.5", "'.'"},
        {"1MA1,500", "','"},
        {"1SV:80000", "':'"},
        {"1MA=100", "'='"},
        {"1M_A", "'_'"},
        {"1MA{100}", "'{'"},
        // Bytes outside printable ASCII, wherever they stand.
        {"1MA1\t00", "byte \\x09"},
        {"1TP\x07", "byte \\x07"},
        {"\x1b[A1TP", "byte \\x1B"},
        {"1MA\x80"
         "100",
         "byte \\x80"},
        {"1T\xffP", "byte \\xFF"},
        {"1TP\0XY"s, "zero byte"},
        // Signs the library applies to the whole number, wherever they stand.
        {"1MA5-00", "sign after a digit"},
        {"1MA5+00", "sign after a digit"},
        {"1MA--5", "more than one sign"},
        {"1MA+-5", "more than one sign"},
        {"1MA- -5", "more than one sign"},
        {"1MA-", "sign without digits"},
        {"1MA +", "sign without digits"},
        {"-1MA100", "sign before the mnemonic"},
        {"1-MA100", "sign before the mnemonic"},
        // Digits and letters the library joins across the line.
        {"12MA100", "second digit before the mnemonic"},
        {"1 2MA100", "second digit before the mnemonic"},
        {"1M1A00", "letter after the number"},
        {"1S100V", "letter after the number"},
        {"1MA100X", "letter after the number"},
        {"1MA-X", "letter after the number"},
        {"a1b2", "letter after the number"},
        {"1M A100", "blank inside the mnemonic"},
        {"1MA X", "blank inside the mnemonic"},
        {"1MA5 00", "blank inside the number"},
        {"1MA- 5 0", "blank inside the number"},
        {"1 2 3", "blank inside the number"},
        // More than the library reads: it would drop the rest.
        {"1MA12345678901234", "would drop \"4\""},
        {"1 MA 1 2 3 4 5 6 7 8", "would drop \" 7 8\""},
        {std::string(17, 'A'), "would drop \"A\""},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(printable(c.line));
        const std::string why = why_not_as_typed(c.line);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST(StrictLine, PassesWhatTheLibraryReadsAsTyped) {
    const char* const cases[] = {
        "1SV80000",
        "1DH",
        "1sv80000",
        "MA100",
        "0MA100",
        "1 MA -500",
        "  1MR-2000  ",
        "1MA+500",
        "1MA - 500",
        "2RT",
        "1GIP",
        "1MA-2147483648",
        "1MA0000000000007",  // 16 characters, the most the library reads
        // Lines the library reads as typed and refuses itself, with a report that says why.
        "1XY100",
        "9TP",
        "1MA2147483648",
        "1SV99999999999",
        "3",
        "-17",
        "100",
        "",
    };
    for (const char* line : cases) EXPECT_EQ(why_not_as_typed(line), "") << line;
}

TEST(StrictLine, PrintableShowsEveryOtherByteAsItsCode) {
    EXPECT_EQ(printable("1TP"), "1TP");
    EXPECT_EQ(printable("1T\tP\n"), "1T\\x09P\\x0A");
    EXPECT_EQ(printable("\x1b[2J\xff"), "\\x1B[2J\\xFF");
    EXPECT_EQ(printable("a\0b"s), "a\\x00b");
}

// What a line of the strict shape says: [axis digit] [mnemonic] [sign] [digits], with blanks
// between the parts; nothing when the line has another shape. Read here on its own terms, not
// with the code under test.
struct Typed {
    int axis = -1;  // none given
    std::string mnemonic;
    int64_t value = 0;
};

std::optional<Typed> read_strict_shape(std::string_view line) {
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < line.size() && line[i] == ' ') ++i;
    };
    auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    Typed t;
    blanks();
    if (i < line.size() && is_digit(line[i])) t.axis = line[i++] - '0';
    blanks();
    while (i < line.size() && is_letter(line[i])) {
        t.mnemonic += static_cast<char>(line[i] >= 'a' ? line[i] - ('a' - 'A') : line[i]);
        ++i;
    }
    blanks();
    const bool negative = i < line.size() && line[i] == '-';
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    blanks();
    while (i < line.size() && is_digit(line[i])) t.value = t.value * 10 + (line[i++] - '0');
    if (negative) t.value = -t.value;
    blanks();
    if (i != line.size()) return std::nullopt;
    return t;
}

// Lines near the language's shape, made by changing a few characters of well-formed ones.
class NearlyWellFormed {
  public:
    std::string next() {
        static const char* const kMnemonics[] = {"MA", "sv", "TP", "GLS", "mr", "XY", "M", "SBT"};
        std::string line;
        if (coin()) line += digit();
        if (coin()) line += ' ';
        line += kMnemonics[pick(std::size(kMnemonics))];
        if (coin()) line += ' ';
        if (coin()) line += "-+"[pick(2)];
        for (std::size_t n = pick(12); n > 0; --n) line += digit();
        for (std::size_t n = pick(3); n > 0; --n) mutate(line);
        return line;
    }

  private:
    std::mt19937 random_{390};
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    bool coin() { return pick(2) == 0; }
    char digit() { return static_cast<char>('0' + pick(10)); }
    void mutate(std::string& line) {
        static constexpr std::string_view kAlphabet = "0123456789 -+.AMSVa\t_";
        const std::size_t at = pick(line.size() + 1);
        const char c = kAlphabet[pick(kAlphabet.size())];
        switch (pick(3)) {
            case 0:
                line.insert(at, 1, c);
                break;
            case 1:
                if (at < line.size()) line[at] = c;
                break;
            default:
                if (at < line.size()) line.erase(at, 1);
                break;
        }
    }
};

TEST(StrictLine, EveryLineLetThroughIsReadByTheLibraryAsTyped) {
    NearlyWellFormed lines;
    int passed = 0, refused = 0, found = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::string line = lines.next();
        if (!why_not_as_typed(line).empty()) {
            ++refused;
            continue;
        }
        ++passed;
        SCOPED_TRACE(line);
        const std::optional<Typed> typed = read_strict_shape(line);
        ASSERT_TRUE(typed.has_value());
        const tx390::ParsedCommand read = tx390::parse_command(line.c_str());
        if (read.outcome == tx390::ParsedCommand::Outcome::BadAxis) {
            EXPECT_GE(typed->axis, 5);
            continue;
        }
        EXPECT_EQ(read.axis, typed->axis < 0 ? tx390::kNoAxis : typed->axis);
        EXPECT_EQ(read.mnemonic_view(), typed->mnemonic);
        if (read.outcome == tx390::ParsedCommand::Outcome::Found) {
            ++found;
            EXPECT_EQ(read.value, typed->value);
        } else if (read.outcome == tx390::ParsedCommand::Outcome::OutOfRange) {
            EXPECT_TRUE(typed->value < INT32_MIN || typed->value > INT32_MAX);
        }
    }
    // Both kinds came up often enough to mean something.
    EXPECT_GT(passed, 2000);
    EXPECT_GT(refused, 2000);
    EXPECT_GT(found, 1000);
}

}  // namespace
}  // namespace tx390
