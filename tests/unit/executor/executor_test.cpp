// The executor: entry checks, the report contract and the three generic classes.
#include "base/generation.h"
#include "chip/table.h"
#include "command/report.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

class Executor : public LibraryTest {};

TEST_F(Executor, ReadRowForOneAxisSelectsOnceAndReportsLabelNameValue) {
    bus.expect(Script().select(2).read(55, 1234));
    EXPECT_EQ(run_execute(2, row::TP, 0), "  2TP:1234");
    EXPECT_TRUE(bus.finished());

    // The cache names axis 2 now: no second select.
    bus.expect(Script().read(55, -5));
    EXPECT_EQ(run_execute(2, row::TP, 0), "  2TP:-5");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Executor, ReadRowForAllAxesSelectsEachAndReportsEveryAxis) {
    const int32_t positions[] = {1, -2, 3, 4};
    const int all_axes[] = {0, kGeneration == Generation::A ? 0 : 255};
    for (int axis : all_axes) {
        Script s;
        for (int i = 1; i <= 4; ++i) s.select(i).read(55, positions[i - 1]);
        bus.expect(s);
        EXPECT_EQ(run_execute(axis, row::TP, 0), "1TP:1  2TP:-2  3TP:3  4TP:4");
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Executor, ReadAfterAChipFailureAnswersTheFailureValueWithItsCode) {
    // The first read gets no answer: the rest of the command reads nothing, every axis reports
    // the failure value 0, and the code says why. axdrv_a, which keeps no code, says it in the
    // report.
    lib().InstalledAxes = 2;
    bus.expect(Script().select(1).not_ready(kReadyPollLimit).select(2));
    EXPECT_EQ(run_execute(0, row::TP, 0), report_unless_not_ready("1TP:0  2TP:0"));
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 12);
}

TEST_F(Executor, ActionRowSendsItsOpcodeAndDefineHomeAlsoZeroesTheTarget) {
    bus.expect(Script().select(1).command(63, 0).command(16, 0).command(26, 0));
    EXPECT_EQ(run_execute(1, row::at("DH:"), 0), "1DH:");
    EXPECT_TRUE(bus.finished());

    // The trailing blank of "RT: " is part of the name.
    bus.expect(Script().select(2).command(57, 0));
    EXPECT_EQ(run_execute(2, row::at("RT: "), 0), "  2RT: ");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Executor, ParameterRowClosesOneAxisWith26AndAllAxesWith91) {
    Script all;
    for (int i = 1; i <= 4; ++i) all.select(i).command(37, 300);
    all.command(91, 15);
    bus.expect(all);
    EXPECT_EQ(run_execute(0, row::DP, 300), "1DP:  2DP:  3DP:  4DP:");
    EXPECT_TRUE(bus.finished());

    lib().CurrentAxis = kNoAxis;
    bus.expect(Script().select(2).command(37, 300).command(26, 0));
    EXPECT_EQ(run_execute(2, row::DP, 300), "  2DP:");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Executor, AxisAboveTheInstalledOnesIsRefusedWithoutCodeOrTraffic) {
    lib().ErrorStatus = 12;
    bus.expect(Script());
    EXPECT_EQ(run_execute(5, row::TP, 0), kWrongAxisReport);
    EXPECT_EQ(run_execute(5 + 256, row::TP, 0), kWrongAxisReport);
    lib().InstalledAxes = 2;
    EXPECT_EQ(run_execute(3, row::DP, 1), kWrongAxisReport);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, kGeneration == Generation::A ? 12 : 0);
}

TEST_F(Executor, RowsWithoutAHandlerReportCommandNotFound) {
    bus.expect(Script());
    for (const char* name : {"TE:", "TG:", "SL:", "GJ:", "SJ:"}) {
        EXPECT_EQ(run_execute(1, row_named(name), 5), std::string(kNotFoundReport) + name);
    }
    EXPECT_TRUE(bus.finished());
}

TEST_F(Executor, EntryCodeAndNameComeFromTheCallersRecord) {
    // A caller's own record: a read class entry without a name reports labels and values only.
    CommandEntry bare{0x0237, 0, {'X', 'X', 'X', 'X', 'X'}};
    bus.expect(Script().select(1).read(55, 9));
    EXPECT_EQ(run_execute(1, bare, 0), "19");
    EXPECT_TRUE(bus.finished());

    // A length byte above five never reads past the record: the name is cut to its five bytes.
    CommandEntry overlong{0x0237, 'T', {'T', 'P', ':', 'A', 'B'}};
    bus.expect(Script().read(55, 1));
    EXPECT_EQ(run_execute(1, overlong, 0), "1TP:AB1");
    EXPECT_TRUE(bus.finished());

    // A zero inside the name ends the report text there, as a text always ends at its zero.
    CommandEntry zero_in_name{0x0237, 5, {'T', '\0', 'Q', 'Q', 'Q'}};
    bus.expect(Script().read(55, 1));
    EXPECT_EQ(run_execute(1, zero_in_name, 0), "1T");
    EXPECT_TRUE(bus.finished());
}

TEST_F(Executor, ClearsTheErrorStatusOnEntry) {
    lib().ErrorStatus = 50;
    bus.expect(Script().select(1).command(51, 0));
    run_execute(1, row::CLR, 0);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, kGeneration == Generation::A ? 50 : 0);
}

TEST_F(Executor, NullReportPointerRunsTheCommandWithoutCrashing) {
    bus.expect(Script().select(1).command(51, 0));
    execute(1, row::CLR, 0, nullptr);
    EXPECT_TRUE(bus.finished());
}

TEST(Report, AppendsPast255CharactersAreDropped) {
    Report r;
    for (int i = 0; i < 100; ++i) r.append("abc");
    EXPECT_EQ(r.view().size(), kReportMax);
    char out[kReportMax + 1];
    r.write_to(out, sizeof out);
    EXPECT_EQ(std::strlen(out), kReportMax);
    char small[10];
    r.write_to(small, sizeof small);
    EXPECT_STREQ(small, "abcabcabc");
}

TEST(Report, NumbersAndLabels) {
    Report r;
    r.append_number(INT32_MIN);
    r.append_label(1);
    r.append_label(4);
    r.append_number(0);
    EXPECT_EQ(r.view(), "-21474836481  40");
}

TEST(CommandTable, HasItsRowsWithDistinctNamesAndTheDocumentedCodes) {
    const std::size_t rows = kGeneration == Generation::A ? 100 : 102;
    ASSERT_EQ(CommandTable.size(), rows);
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = i + 1; j < rows; ++j) {
            EXPECT_NE(entry_name(CommandTable[i]), entry_name(CommandTable[j])) << i << ' ' << j;
        }
    }
    EXPECT_EQ(row::at("GIP:").Code, row::at("TX:").Code);
    EXPECT_EQ(row::SV.Code, 0x0E11);
    EXPECT_EQ(row::MN.Code, kGeneration == Generation::A ? 0x0143 : 0x1443);
    EXPECT_EQ(CommandTable.back().Code, kGeneration == Generation::A ? 0x14F3 : 0x14F7);
}

}  // namespace
}  // namespace tx390::test
