// axdrv_a's text front end over its 100-row table: the older mnemonics are recognised and the
// newer ones are not, a line without an axis digit runs on axis 0, the error texts have
// parentheses, and no error code is set or cleared.
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chip/entry.h"
#include "chip/table.h"
#include "chip/table_full.h"
#include "command/report.h"
#include "command/translate.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

// The texts that end in a colon and a blank are prefixes: the line as read follows them. The axis
// identifier text is a whole report and echoes nothing.
constexpr std::string_view kNotFound = "ERROR(translate): Command not found: ";
constexpr std::string_view kAxisIdentifier = "ERROR(translate): Axis identifier";
constexpr std::string_view kOutOfRange = "ERROR(translate): Value out of range: ";

// The buffer is exactly the size a caller must provide and starts full of 'X', so a report that
// lacks its terminator shows up in the check instead of ending at a stray zero byte.
std::string run_translate(const char* text) {
    char report[kWorkReportSize];
    std::memset(report, 'X', sizeof report);
    translate(text, report);
    EXPECT_NE(std::memchr(report, '\0', sizeof report), nullptr) << "report not terminated";
    // strnlen stops at the end of the buffer, so an unterminated report fails the check above
    // without being read past its end.
    return std::string(report, strnlen(report, sizeof report));
}

TEST(CommandTableA, OlderRowsStandInTheirPlacesAndTheOthersKeepOrderAndCode) {
    struct Row {
        std::size_t index;
        const char* name;
        uint16_t code;
    };
    // Rows 98 and 99 are the last of the 100, so an added or lost row further up would shift them.
    const Row changed[] = {{12, "MN:", 0x0143},  {38, "DV:", 0x0C2A},  {44, "GV:", 0x025A},
                           {59, "CLP:", 0x0146}, {85, "SOT:", 0x013D}, {98, "FEP:", 0x14F2},
                           {99, "FEN:", 0x14F3}};
    for (const Row& r : changed) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(entry_name(CommandTable[r.index]), r.name);
        EXPECT_EQ(CommandTable[r.index].Code, r.code);
    }
    // Without its three added rows, and the newest table without its five rows that axdrv_a
    // lacks, the two tables match row for row but for the two rows changed in place.
    auto without = [](const auto& table, std::set<std::string_view> names) {
        // Copies the rows whose names are not in the set and keeps their order, so the two results
        // can be compared index by index.
        std::vector<CommandEntry> rows;
        for (const CommandEntry& e : table) {
            if (names.count(entry_name(e)) == 0) rows.push_back(e);
        }
        return rows;
    };
    const std::vector<CommandEntry> older = without(CommandTable, {"DV:", "GV:", "SOT:"});
    const std::vector<CommandEntry> newer =
        without(kFullCommandTable, {"SAP:", "BN:", "BF:", "RET:", "SIL:"});
    // This has to stop the test, because the loop below uses one index for both lists.
    ASSERT_EQ(older.size(), newer.size());
    for (std::size_t i = 0; i < older.size(); ++i) {
        const std::string_view name = entry_name(newer[i]);
        if (name == "MN:" || name == "STP:") continue;
        EXPECT_EQ(entry_name(older[i]), name) << i;
        EXPECT_EQ(older[i].Code, newer[i].Code) << name;
    }
    // CLP: is row 59 of the whole table; with DV: (38) and GV: (44) taken out before it, it is row
    // 57 of older. The index comes from the unfiltered newest table, so this holds only while none
    // of the five rows left out of newer stands before STP: there.
    EXPECT_EQ(entry_name(older[row_of(kFullCommandTable, "STP:")]), "CLP:");
}

class TranslateA : public LibraryTest {};

TEST_F(TranslateA, OlderMnemonicsRunTheirRows) {
    struct Case {
        const char* text;
        Script exchange;
        const char* report;
    };
    const Case cases[] = {
        {"1DV300", Script().select(1).command(42, 300).command(26, 0), "1DV:"},
        {"2gv", Script().select(2).read_with_words(90, 7, 1), "  2GV:7"},
        {"1CLP", Script().select(1).command(70, 0), "1CLP:"},
        {"1SOT", Script().select(1).command_with_words(61, 0, 0), "1SOT:"},
        {"3MN", Script().select(3).command(67, 0), "  3MN:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Forgetting the axis makes each case start with a select. Otherwise 1SOT, which follows
        // 1CLP on the same axis, would skip the select its script expects.
        lib().CurrentAxis = kNoAxis;
        bus.expect(c.exchange);
        EXPECT_EQ(run_translate(c.text), c.report);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(TranslateA, NewerMnemonicsAreNotFoundAndEchoTheLineWithoutACode) {
    // 77 is a marker: a code cleared to 0 or set to 101 would both show at the end.
    lib().ErrorStatus = 77;
    bus.expect(Script());
    for (const char* text : {"1STP", "1SAP500", "1BN", "2BF", "1RET", "1SIL", "1XY100", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(run_translate(text), std::string(kNotFound) + text);
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 77);
}

// Blanks are trimmed before the first character is taken as the axis, so the 9 of "  9DH" is still
// an axis digit.
TEST_F(TranslateA, AxisDigitAboveFourGivesTheAxisIdentifierReport) {
    lib().ErrorStatus = 77;
    bus.expect(Script());
    EXPECT_EQ(run_translate("5MA100"), kAxisIdentifier);
    EXPECT_EQ(run_translate("  9DH"), kAxisIdentifier);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 77);
}

TEST_F(TranslateA, LineWithoutAnAxisRunsOnAxisZero) {
    lib().InstalledAxes = 2;
    // Every installed axis, where the newest generation passes 255 (which axdrv_a refuses).
    bus.expect(Script().select(1).read(55, 10).select(2).read(55, -20));
    EXPECT_EQ(run_translate("TP"), "1TP:10  2TP:-20");
    EXPECT_TRUE(bus.finished());

    // The channel commands take it (they look at no axis); the edge search refuses axis 0
    // silently.
    bus.expect(Script().out(Port::Digital, 0x04));
    // Channel 3 is bit 2, hence 0x04; the report lists the highest channel first, so its 1 is
    // third from the right.
    EXPECT_EQ(run_translate("CN3"), "OUTPUT: 0 0 0 0 0 1 0 0");
    EXPECT_TRUE(bus.finished());
    bus.expect(Script());
    EXPECT_EQ(run_translate("FEP"), "");
    EXPECT_TRUE(bus.finished());
}

// The first and last numbers lie just one past either end of the 32-bit range.
TEST_F(TranslateA, NumberOutOfRangeIsRefusedInItsOwnSpellingWithoutACode) {
    lib().ErrorStatus = 77;
    bus.expect(Script());
    for (const char* text : {"1MA2147483648", "1SV99999999999", "MA-2147483649"}) {
        EXPECT_EQ(run_translate(text), std::string(kOutOfRange) + text);
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 77);
}

TEST_F(TranslateA, PassesExecutesReportsOnAndLeavesTheCodeAlone) {
    lib().ErrorStatus = 77;
    lib().InstalledAxes = 2;
    // 80000 / 2500 is 32, and 32 * 65536 is 2097152. The script covers all three calls, so the two
    // refused ones must not touch the bus.
    bus.expect(Script().select(1).command(17, 2097152).command(26, 0));
    EXPECT_EQ(run_translate("1SV80000"), "1SV:");
    // Axis 3 is a valid digit for the parser, so the refusal comes from execute, which sees only
    // two installed axes.
    EXPECT_EQ(run_translate("3TP"), "ERROR in [EXECUTE]: wrong axis number ");
    // TE has a row, so the lookup succeeds and execute refuses it, naming the row and not the
    // typed line.
    EXPECT_EQ(run_translate("1TE"), "ERROR in [execute]: Command not found: TE:");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 77);
}

}  // namespace
}  // namespace tx390::test
