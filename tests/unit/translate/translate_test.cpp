// The text front end: how a command text splits into axis, row and value, which row each
// mnemonic reaches, the front end's own reports, and its bounds on hostile input.
#include "command/translate.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "chip/entry.h"
#include "chip/table.h"
#include "command/report.h"
#include "guarded_page.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

// axdrv_a writes its error texts with parentheses.
constexpr std::string_view kLookupFailed = kGeneration == Generation::A
                                               ? "ERROR(translate): Command not found: "
                                               : "ERROR[translate]: Command not found: ";
constexpr std::string_view kAxisIdentifier = kGeneration == Generation::A
                                                 ? "ERROR(translate): Axis identifier"
                                                 : "ERROR[translate]: Axis identifier";
constexpr std::string_view kOutOfRange = kGeneration == Generation::A
                                             ? "ERROR(translate): Value out of range: "
                                             : "ERROR[translate]: Value out of range: ";
// The axis of a line that names none: 255, or 0 (every axis) in axdrv_a.
constexpr int kLineWithoutAxis = kGeneration == Generation::A ? 0 : 255;

// The error code translate leaves after it set one: that code, or in axdrv_a, which neither
// sets nor clears a code, the one there was before.
int code_after(int before, int set) {
    return kGeneration == Generation::A ? before : set;
}

// "1" followed by rest: a text on axis 1. GCC 12 at -O3 sees a 2^63-byte overlapping copy inside
// libstdc++ when a one-character literal is put before a std::string, which cannot happen (GCC
// bug 105329); the texts are built here, the one place that says so.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string on_axis_1(std::string_view rest) {
    return "1" + std::string(rest);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Runs translate into a 256-byte buffer and checks that nothing past the 129 bytes a caller of
// translate must provide was written.
std::string run_translate(const char* text) {
    char report[256];
    std::memset(report, 'X', sizeof report);
    translate(text, report);
    const void* end = std::memchr(report, '\0', kWorkReportSize);
    EXPECT_NE(end, nullptr) << "report not terminated within 129 bytes";
    for (std::size_t i = kWorkReportSize; i < sizeof report; ++i) {
        EXPECT_EQ(report[i], 'X') << "byte " << i << " written";
    }
    return end != nullptr ? std::string(report) : std::string();
}

std::string name_of(const CommandEntry* e) {
    return e != nullptr ? std::string(entry_name(*e)) : std::string("<none>");
}

// The mnemonics as the command language documents them, written down here independently of
// the table they are looked up in: every generation's, the oldest one's four among them.
constexpr std::array<const char*, 55> kTwoLetter = {
    "TP", "TT", "TS", "MA", "SV", "MR", "GH", "TX", "WS", "MN", "MF", "TV", "ST", "SA",
    "DH", "TY", "TF", "RT", "GB", "TL", "TE", "DP", "DD", "DI", "DV", "DF", "DL", "GP",
    "GD", "GI", "GV", "GF", "GL", "TG", "LE", "LD", "VE", "WA", "SB", "GJ", "SJ", "SL",
    "AN", "AF", "GT", "TZ", "TC", "CN", "CF", "IV", "AB", "WC", "WT", "BN", "BF"};
constexpr std::array<const char*, 51> kThreeLetter = {
    "GLS", "GIP", "GMO", "CLR", "GPP", "GPV", "GIR", "SAN", "SAF", "ASN", "ASF", "SMO", "SFP",
    "SFV", "GPE", "GSI", "RTI", "GIM", "SCI", "SPS", "SPT", "SMA", "GMA", "STP", "CLP", "SYN",
    "SPE", "SCH", "SLS", "GTI", "SBT", "SBP", "SBN", "SBA", "SBC", "SBF", "SIM", "SRA", "GRA",
    "SPV", "SPG", "SOP", "SOT", "SOH", "SST", "GOM", "FEP", "FEN", "SAP", "RET", "SIL"};
// The mnemonics a generation does not know: axdrv_a has DV, GV, CLP and SOT and none of the six
// newer ones, axdrv_c and axdrv_b the reverse.
bool unknown_here(std::string_view m) {
    const std::set<std::string_view> newer = {"BN", "BF", "STP", "SAP", "RET", "SIL"};
    const std::set<std::string_view> oldest = {"DV", "GV", "CLP", "SOT"};
    return (kGeneration == Generation::A ? newer : oldest).count(m) != 0;
}

TEST(TranslateLookup, EveryDocumentedMnemonicReachesItsOwnRow) {
    std::set<const CommandEntry*> reached;
    auto check = [&](std::string_view m) {
        const CommandEntry* e = find_row(m);
        if (unknown_here(m)) {
            EXPECT_EQ(e, nullptr) << m;
            return;
        }
        ASSERT_NE(e, nullptr) << m;
        // "RT: " and "GB: " keep the blank behind their colon.
        const std::string name = std::string(m) + (m == "RT" || m == "GB" ? ": " : ":");
        EXPECT_EQ(name_of(e), name);
        EXPECT_TRUE(reached.insert(e).second) << m << " reaches a row already reached";
    };
    for (const char* m : kTwoLetter) check(m);
    for (const char* m : kThreeLetter) check(m);
    EXPECT_EQ(reached.size(), kGeneration == Generation::A ? 100u : 102u);
    EXPECT_EQ(reached.size(), CommandTable.size());
    for (const CommandEntry* e : reached) {
        EXPECT_TRUE(e >= CommandTable.data() && e < CommandTable.data() + CommandTable.size());
    }
}

TEST(TranslateLookup, ComparesExactlyAndOnlyWithinTheLengthClass) {
    // Same Code, different rows.
    EXPECT_NE(find_row("GIP"), find_row("TX"));
    EXPECT_EQ(find_row("GIP")->Code, find_row("TX")->Code);
    const char* const kMisses[] = {"T",   "P",   "TPX", "SVX",  "GLSX", "SILX", "tp",   "Tp",
                                   "TP:", "TP ", "RT ", "M_A",  "M[",   "S",    "LS",   "IP",
                                   "SB ", "XY",  "XYZ", "ABCD", "STP:", "SAPX", "MAMA", "TPTP"};
    EXPECT_EQ(find_row(""), nullptr);
    EXPECT_EQ(find_row("ABCDEFGHIJKLMNOP"), nullptr);
    for (std::string_view m : kMisses) {
        EXPECT_EQ(find_row(m), nullptr) << '"' << m << '"';
    }
    // A three-letter name is not reached by its two-letter prefix and vice versa.
    EXPECT_EQ(name_of(find_row("GL")), "GL:");
    EXPECT_EQ(name_of(find_row("GLS")), "GLS:");
    EXPECT_EQ(name_of(find_row("SB")), "SB:");
    EXPECT_EQ(name_of(find_row("SBT")), "SBT:");
}

struct Split {
    const char* text;
    int axis;
    const char* row;
    int32_t value;
};

TEST(TranslateParse, SplitsLinesIntoAxisRowAndValue) {
    const Split cases[] = {
        // The worked examples.
        {"1SV80000", 1, "SV:", 80000},
        {"1DH", 1, "DH:", 0},
        {"1sv80000", 1, "SV:", 80000},
        {"1Sv80000", 1, "SV:", 80000},
        {"MA100", kLineWithoutAxis, "MA:", 100},
        {"0MA100", 0, "MA:", 100},
        {"1 MA -500", 1, "MA:", -500},
        {"1MA5-00", 1, "MA:", -500},
        {"12MA100", 1, "MA:", 2100},
        {"1M1A00", 1, "MA:", 100},
        {"-1MA100", kLineWithoutAxis, "MA:", -1100},
        {"2RT", 2, "RT: ", 0},
        {"  1MR-2000  ", 1, "MR:", -2000},
        {"   2DH", 2, "DH:", 0},
        {"4TP", 4, "TP:", 0},
        {"1TP0", 1, "TP:", 0},
        {"1gip", 1, "GIP:", 0},
        {"1tx", 1, "TX:", 0},
        // The ends of the 32-bit range, which every value typed must lie in.
        {"1MA2147483647", 1, "MA:", 2147483647},
        {"1MA-2147483647", 1, "MA:", -2147483647},
        {"1MA-2147483648", 1, "MA:", INT32_MIN},
        {"1MA21474836-48", 1, "MA:", INT32_MIN},
        {"1SV999999999", 1, "SV:", 999999999},
        {"1MA0000000000007", 1, "MA:", 7},
        {"1MA00000000000000009", 1, "MA:", 0},  // the 9 is behind the cut
        {"1MA-", 1, "MA:", 0},
        {"1MA--5", 1, "MA:", -5},
        {"1MA5-", 1, "MA:", -5},
        // Characters of no class are ignored wherever they stand; codes 1 to 32 only at the
        // ends are trimmed, anything else stays in the line.
        {"1M.A,1:0=0+", 1, "MA:", 100},
        {"1{MA}100", 1, "MA:", 100},
        {"1\tMA\x80\xff"
         "100~",
         1, "MA:", 100},
        {"\t\r\n 1MA100 \r\n\x01", 1, "MA:", 100},
        {"\x7f"
         "1MA100",
         kLineWithoutAxis, "MA:", 1100},
        {"a1b2", kLineWithoutAxis, "AB:", 12},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCommand p = parse_command(c.text);
        EXPECT_EQ(p.outcome, ParsedCommand::Outcome::Found);
        EXPECT_EQ(p.axis, c.axis);
        EXPECT_EQ(name_of(p.entry), c.row);
        EXPECT_EQ(p.value, c.value);
    }
}

// Numbers outside 32 bits, as the line reads them after the cut: refused, never wrapped into
// another value.
TEST(TranslateParse, NumbersOutside32BitsAreRefusedNotWrapped) {
    const char* const cases[] = {
        "1MA2147483648",       // was -2147483648
        "1MA4294967295",       // was 429496729
        "1SV99999999999",      // was 999999999
        "1MA2147483649",       // was -2147483647
        "1MA2147483650",       // was 214748365
        "1MA-2147483649",      // was 2147483647
        "1MA-4294967296",      // was 429496729 negated
        "1MA12345678901234",   // cut to 1234567890123; was 1234567890
        "1MA1234567890123XY",  // letters behind the cut are not seen; was 1234567890
        "1MA 2147 483 648",    // the digits of the line form one number
        "-1MA2147483648",      // so does the one in the axis's place without an axis
        "1TP99999999999",      // also where the command takes no value
        "MA9999999999",        // on every axis
        "0mr-99999999999",     // likewise, negative
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const ParsedCommand p = parse_command(text);
        EXPECT_EQ(p.outcome, ParsedCommand::Outcome::OutOfRange);
        EXPECT_NE(p.entry, nullptr);
        EXPECT_EQ(p.value, 0);
    }
    // An unknown mnemonic is reported as such, whatever its number.
    EXPECT_EQ(parse_command("1XY99999999999").outcome, ParsedCommand::Outcome::NotFound);
    EXPECT_EQ(parse_command("9MA99999999999").outcome, ParsedCommand::Outcome::BadAxis);
}

struct Unknown {
    const char* text;
    const char* mnemonic;
    const char* line;
};

TEST(TranslateParse, UnknownMnemonicsKeepTheLineAsGiven) {
    const std::string twenty_blanks(20, ' ');
    const std::string cut = on_axis_1(std::string(15, ' '));
    const std::string spread = on_axis_1(twenty_blanks + "MA100");
    const Unknown cases[] = {
        {"1XY100", "XY", "1XY100"},
        {"1XYZ", "XYZ", "1XYZ"},
        {"1ABCD", "ABCD", "1ABCD"},
        {"1M_A", "M_A", "1M_A"},
        {"1m[a", "M[A", "1m[a"},
        {"1xY100", "XY", "1xY100"},
        {"1T", "T", "1T"},
        {"3", "", "3"},
        {"  -17  ", "", "-17"},
        {"1XY12345678901234", "XY", "1XY1234567890123"},
        {"TPTPTPTPTPTPTPTPTP", "TPTPTPTPTPTPTPTP", "TPTPTPTPTPTPTPTP"},
        {spread.c_str(), "", cut.c_str()},
        {"", "", ""},
        {" \t\r\n", "", ""},
    };
    for (const Unknown& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCommand p = parse_command(c.text);
        EXPECT_EQ(p.outcome, ParsedCommand::Outcome::NotFound);
        EXPECT_EQ(p.entry, nullptr);
        EXPECT_EQ(p.mnemonic_view(), c.mnemonic);
        EXPECT_EQ(p.line, c.line);
    }
    const ParsedCommand null_text = parse_command(nullptr);
    EXPECT_EQ(null_text.outcome, ParsedCommand::Outcome::NotFound);
    EXPECT_TRUE(null_text.line.empty());
}

TEST(TranslateParse, OnlyTheFirstCharacterIsAnAxisDigitAndFiveToNineAreRefused) {
    for (const char* text : {"5MA100", "9DH", "7", "  8TP  "}) {
        EXPECT_EQ(parse_command(text).outcome, ParsedCommand::Outcome::BadAxis) << text;
    }
    // A digit in second place is a value digit, whatever its size.
    const ParsedCommand p = parse_command("19TP");
    EXPECT_EQ(p.outcome, ParsedCommand::Outcome::Found);
    EXPECT_EQ(p.axis, 1);
    EXPECT_EQ(p.value, 9);
}

class Translate : public LibraryTest {};

TEST_F(Translate, RunsTheRowThroughExecuteAndPassesItsReportOn) {
    bus.expect(Script().select(1).command(63, 0).command(16, 0).command(26, 0));
    EXPECT_EQ(run_translate("1DH"), "1DH:");
    EXPECT_TRUE(bus.finished());

    // The value travels to the chip; the cache now names axis 1.
    bus.expect(Script().command(37, -300).command(26, 0));
    EXPECT_EQ(run_translate("1dp-300"), "1DP:");
    EXPECT_TRUE(bus.finished());

    // Blanks before the axis digit go first; the name keeps its blank.
    bus.expect(Script().select(2).command(57, 0));
    EXPECT_EQ(run_translate("   2RT"), "  2RT: ");
    EXPECT_TRUE(bus.finished());

    // Same chip read, two rows: only the name differs.
    bus.expect(Script().read(54, 5).read(54, 5));
    EXPECT_EQ(run_translate("2GIP"), "  2GIP:5");
    EXPECT_EQ(run_translate("2TX"), "  2TX:5");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Translate, LibraryLevelCommandsGetTheParsedAxisAndValue) {
    // 80000 counts per second are 32.0 in the chip's fixed point.
    bus.expect(Script().select(1).command(17, 32 << 16).command(26, 0));
    EXPECT_EQ(run_translate("1SV80000"), "1SV:");
    EXPECT_TRUE(bus.finished());

    bus.expect(Script().command(16, -500).command(51, 0).command(26, 0));
    EXPECT_EQ(run_translate("1MA5-00"), "1MA:");
    EXPECT_TRUE(bus.finished());

    bus.expect(Script().select(2).read(74, 1000).command(16, -1000).command(51, 0).command(26, 0));
    EXPECT_EQ(run_translate("  2MR-2000  "), "  2MR:");
    EXPECT_TRUE(bus.finished());

    // No axis digit: every installed axis, closed once with 91.
    lib().InstalledAxes = 2;
    bus.expect(Script()
                   .select(1)
                   .command(16, 2100)
                   .command(51, 0)
                   .select(2)
                   .command(16, 2100)
                   .command(51, 0)
                   .command(91, 15));
    EXPECT_EQ(run_translate("ma2100"), "1MA:  2MA:");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Translate, NoAxisDigitAndAxisZeroBothRunEveryInstalledAxis) {
    for (const char* text : {"DP300", "0DP300", "  dp 300"}) {
        SCOPED_TRACE(text);
        Script s;
        for (int i = 1; i <= 4; ++i) s.select(i).command(37, 300);
        s.command(91, 15);
        bus.expect(s);
        EXPECT_EQ(run_translate(text), "1DP:  2DP:  3DP:  4DP:");
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Translate, AxisIdentifierReportRunsNothingAndClearsTheCode) {
    bus.expect(Script());
    for (const char* text : {"5MA100", "9DH", "6XYZ"}) {
        lib().ErrorStatus = 50;
        EXPECT_EQ(run_translate(text), kAxisIdentifier) << text;
        EXPECT_EQ(lib().ErrorStatus, code_after(50, 0)) << text;
    }
    EXPECT_TRUE(bus.finished());
}

TEST_F(Translate, UnknownCommandEchoesTheLineAndSetsCode101) {
    const std::string cut = on_axis_1(std::string(15, ' '));
    const std::string spread = on_axis_1(std::string(20, ' ') + "MA100");
    const std::pair<const char*, std::string> cases[] = {
        {"1XY100", "1XY100"},
        {"1xYz", "1xYz"},
        {"1ABCD", "1ABCD"},
        {"1M_A", "1M_A"},
        {"\t 1XY100 \n", "1XY100"},
        {spread.c_str(), cut},
        {"", ""},
        {"      ", ""},
        {nullptr, ""},
    };
    bus.expect(Script());
    for (const auto& [text, echo] : cases) {
        SCOPED_TRACE(text != nullptr ? text : "(null)");
        lib().ErrorStatus = 0;
        EXPECT_EQ(run_translate(text), std::string(kLookupFailed) + echo);
        EXPECT_EQ(lib().ErrorStatus, code_after(0, 101));
    }
    EXPECT_TRUE(bus.finished());
}

TEST_F(Translate, NumberOutOfRangeEchoesTheLineSetsCode102AndSendsNothing) {
    const std::pair<const char*, std::string> cases[] = {
        {"1MA2147483648", "1MA2147483648"},
        {"1MA4294967295", "1MA4294967295"},
        {"  1SV99999999999  ", "1SV99999999999"},
        {"1MA12345678901234", "1MA1234567890123"},  // the cut line
        {"MA-2147483649", "MA-2147483649"},
    };
    bus.expect(Script());
    for (const auto& [text, echo] : cases) {
        SCOPED_TRACE(text);
        lib().ErrorStatus = 0;
        EXPECT_EQ(run_translate(text), std::string(kOutOfRange) + echo);
        EXPECT_EQ(lib().ErrorStatus, code_after(0, 102));
    }
    EXPECT_TRUE(bus.finished());

    // The end of the range still runs.
    bus.expect(Script().select(1).command(16, INT32_MIN).command(51, 0).command(26, 0));
    EXPECT_EQ(run_translate("1MA-2147483648"), "1MA:");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 0);
}

TEST_F(Translate, ExecutesOwnRefusalsComeBackAsTheyAre) {
    bus.expect(Script());
    for (const char* m : {"TE", "TG", "SL", "GJ", "SJ"}) {
        lib().ErrorStatus = 50;
        EXPECT_EQ(run_translate((std::string("1") + m).c_str()),
                  std::string(kNotFoundReport) + m + ":");
        EXPECT_EQ(lib().ErrorStatus, code_after(50, 0)) << m;
    }
    lib().InstalledAxes = 2;
    EXPECT_EQ(run_translate("3TP"), kWrongAxisReport);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Translate, LeavesTheCodeThatExecuteLeft) {
    // A busy chip during the command: execute records 12 and translate keeps it.
    bus.expect(Script().select(1).not_ready(kReadyPollLimit).not_ready(kReadyPollLimit));
    EXPECT_EQ(run_translate("1CLR"), report_unless_not_ready("1CLR:"));
    EXPECT_TRUE(bus.finished());
    if (kGeneration != Generation::A) {
        EXPECT_EQ(lib().ErrorStatus, 12);
    }
}

TEST_F(Translate, NullReportStillRunsTheCommand) {
    bus.expect(Script().select(1).command(51, 0));
    translate("1CLR", nullptr);
    EXPECT_TRUE(bus.finished());
    translate("1XY", nullptr);
    EXPECT_EQ(lib().ErrorStatus, code_after(0, 101));
}

// A text placed so that the byte after its last character is an unreadable page.
class GuardedText {
  public:
    explicit GuardedText(std::string_view text) : text_(page_.place(text.data(), text.size())) {}
    const char* get() const { return text_; }

  private:
    GuardedPage page_;
    const char* text_;
};

TEST_F(Translate, LooksAtNoMoreThan255CharactersOfTheText) {
    bus.expect(Script());
    // 255 characters and no terminator: nothing past them is read.
    const GuardedText letters(std::string(255, 'A'));
    EXPECT_EQ(run_translate(letters.get()), std::string(kLookupFailed) + std::string(16, 'A'));
    const GuardedText high(std::string(255, '\xee'));
    EXPECT_EQ(run_translate(high.get()), std::string(kLookupFailed) + std::string(16, '\xee'));
    const GuardedText blanks(std::string(255, ' '));
    EXPECT_EQ(run_translate(blanks.get()), kLookupFailed);

    // A command behind the 255th character is not seen; one starting at it is seen in part.
    EXPECT_EQ(run_translate((std::string(255, ' ') + "1CLR").c_str()), kLookupFailed);
    EXPECT_EQ(run_translate((std::string(254, ' ') + "1CLR").c_str()),
              std::string(kLookupFailed) + "1");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Translate, HostileTextsGiveBoundedTerminatedReports) {
    std::string all_bytes;
    for (int c = 1; c < 256; ++c) all_bytes += static_cast<char>(c);
    const std::string long_text(100000, 'Z');
    bus.expect(Script());
    // Bytes 1 to 32 are trimmed; the line starts at "!" and keeps 16 characters.
    EXPECT_EQ(run_translate(all_bytes.c_str()), std::string(kLookupFailed) + "!\"#$%&'()*+,-./0");
    EXPECT_EQ(run_translate(long_text.c_str()), std::string(kLookupFailed) + std::string(16, 'Z'));
    EXPECT_TRUE(bus.finished());

    // Pseudo-random binary texts; those that parse into a command of a generic class are run
    // too (against a bus that answers nothing), the others give the front end's own reports.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int n = 0; n < 2000; ++n) {
        std::string text(next() % 300, '\0');
        for (char& ch : text) ch = static_cast<char>(1 + next() % 255);
        const ParsedCommand p = parse_command(text.c_str());
        if (p.outcome == ParsedCommand::Outcome::Found) {
            const uint8_t cls = entry_class(*p.entry);
            if (cls != 0x01 && cls != 0x02 && cls != 0x0C) continue;
        }
        const std::string report = run_translate(text.c_str());
        EXPECT_LE(report.size(), kWorkReportSize - 1);
        if (p.outcome == ParsedCommand::Outcome::NotFound) {
            EXPECT_EQ(report, std::string(kLookupFailed) + std::string(p.line));
        }
        if (p.outcome == ParsedCommand::Outcome::OutOfRange) {
            EXPECT_EQ(report, std::string(kOutOfRange) + std::string(p.line));
        }
    }
}

}  // namespace
}  // namespace tx390::test
