// The executor's motion and parameter commands, exchange by exchange.
#include <string>

#include "base/generation.h"
#include "chip/table.h"
#include "motion_commands_fixture.h"

namespace tx390::test {
namespace {

struct FixedWriteCase {
    const char* row;
    int32_t axis;
    int32_t value;
    int opcode;
    int32_t sent;
    const char* report;
};

TEST_F(MotionCommands, VelocityAndAccelerationForOneAxisSendTheFixedPointValueAndClose) {
    const FixedWriteCase cases[] = {
        {"SV:", 1, 120000, 17, 3145728, "1SV:"},
        {"SV:", 1, -120000, 17, 3145728, "1SV:"},  // the velocity drops its sign
        {"SV:", 3, 1, 17, 26, "  3SV:"},
        {"SA:", 1, -5000, 18, -131072, "1SA:"},  // the acceleration keeps it
        {"SA:", 2, 5000, 18, 131072, "  2SA:"},
    };
    for (const FixedWriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis << c.row << c.value);
        lib().CurrentAxis = kNoAxis;
        expect_run(c.axis, row_named(c.row), c.value,
                   Script().select(c.axis).command(c.opcode, c.sent).command(26, 0), c.report);
    }
}

TEST_F(MotionCommands, VelocityForAllAxesClosesOnceWith91) {
    Script s;
    for (int i = 1; i <= 4; ++i) s.select(i).command(17, 2097152);
    s.command(91, 15);
    expect_run(0, row::SV, 80000, s, "1SV:  2SV:  3SV:  4SV:");
    expect_run_no_axis_named(row::SV, 80000, s, "1SV:  2SV:  3SV:  4SV:");
    lib().InstalledAxes = 2;
    expect_run(
        0, row::SA, -5000,
        Script().select(1).command(18, -131072).select(2).command(18, -131072).command(91, 15),
        "1SA:  2SA:");
}

TEST_F(MotionCommands, VelocityIncreaseRaisesEachAxisOwnSetting) {
    const CommandEntry iv = row::at("IV:");
    expect_run(1, iv, 5000, Script().select(1).read(75, 3145728).command(17, 3276800).command(26),
               "1IV:");
    // The sign of the increase is dropped as for "SV:".
    expect_run(1, iv, -5000, Script().read(75, 0).command(17, 131072).command(26), "1IV:");
    // A velocity that was not read is not raised: nothing is written, and the code says why.
    expect_run(1, iv, 5000, Script().not_ready(kReadyPollLimit), report_unless_not_ready("1IV:"));
    EXPECT_EQ(lib().ErrorStatus, 12);
    lib().InstalledAxes = 2;
    expect_run(0, iv, 2500,
               Script()
                   .select(1)
                   .read(75, 65536)
                   .command(17, 131072)
                   .select(2)
                   .read(75, -65536)
                   .command(17, 0)
                   .command(91, 15),
               "1IV:  2IV:");
}

TEST_F(MotionCommands, AbsoluteMoveSetsTheTargetAndClears) {
    expect_run(1, row::MA, 5000, Script().select(1).command(16, 5000).command(51).command(26),
               "1MA:");
    lib().InstalledAxes = 3;
    expect_run(0, row::MA, -7,
               Script()
                   .select(1)
                   .command(16, -7)
                   .command(51)
                   .select(2)
                   .command(16, -7)
                   .command(51)
                   .select(3)
                   .command(16, -7)
                   .command(51)
                   .command(91, 15),
               "1MA:  2MA:  3MA:");
}

TEST_F(MotionCommands, RelativeMoveAddsTheValueToEachAxisOwnTarget) {
    const CommandEntry mr = row::at("MR:");
    expect_run(1, mr, 1000,
               Script().select(1).read(74, 5000).command(16, 6000).command(51).command(26), "1MR:");
    // The sum wraps in 32 bits.
    expect_run(1, mr, 1,
               Script().read(74, INT32_MAX).command(16, INT32_MIN).command(51).command(26), "1MR:");
    // A target that was not read moves nothing (it would move to the value itself).
    expect_run(1, mr, 300, Script().not_ready(kReadyPollLimit), report_unless_not_ready("1MR:"));
    EXPECT_EQ(lib().ErrorStatus, 12);
    lib().InstalledAxes = 2;
    expect_run(0, mr, 100,
               Script()
                   .select(1)
                   .read(74, 1000)
                   .command(16, 1100)
                   .command(51)
                   .select(2)
                   .read(74, -50)
                   .command(16, 50)
                   .command(51)
                   .command(91, 15),
               "1MR:  2MR:");
}

TEST_F(MotionCommands, GoHomeTargetsZeroAndAlwaysReportsItsOwnName) {
    expect_run(2, row::GH, 999, Script().select(2).command(16, 0).command(51).command(26),
               "  2GH:");
    // A caller's record with the go-home code but another name still reports "GH:".
    const CommandEntry renamed{row::GH.Code, 3, {'X', 'Y', ':', 0, 0}};
    lib().InstalledAxes = 2;
    expect_run(
        0, renamed, 0,
        Script().select(1).command(16, 0).command(51).select(2).command(16, 0).command(51).command(
            91, 15),
        "1GH:  2GH:");
}

TEST_F(MotionCommands, StopTakesEveryAxisPositionBeforeTouchingAny) {
    Script snapshot;
    for (int i = 1; i <= 4; ++i) snapshot.select(i).read(55, 10 * i);
    for (const char* name : {"ST:", "AB:"}) {
        SCOPED_TRACE(name);
        // For axis 2 alone: all four positions first, then axis 2 stopped at its own.
        Script one = snapshot;
        one.select(2).command(16, 20).command(51).command(26);
        expect_run(2, row_named(name), 0, one, std::string("  2") + name);
    }
    // The snapshot leaves axis 4 selected, so axis 4 alone needs no second select.
    Script last = snapshot;
    last.command(16, 40).command(51).command(26);
    expect_run(4, row::ST, 0, last, "  4ST:");

    Script all = snapshot;
    for (int i = 1; i <= 4; ++i) all.select(i).command(16, 10 * i).command(51);
    all.command(91, 15);
    expect_run(0, row::ST, 0, all, "1ST:  2ST:  3ST:  4ST:");
}

TEST_F(MotionCommands, StopOfAnAxisAboveFourReadsItsPositionWhenItsTurnComes) {
    // The snapshot has four places; a fifth axis is stopped where it is, not sent to 0.
    lib().InstalledAxes = 5;
    Script s;
    for (int i = 1; i <= 4; ++i) s.select(i).read(55, i);
    for (int i = 1; i <= 4; ++i) s.select(i).command(16, i).command(51);
    s.select(5).read(55, 555).command(16, 555).command(51).command(91, 15);
    expect_run(0, row::ST, 0, s, "1ST:  2ST:  3ST:  4ST:  5ST:");
}

struct RatioScopeCase {
    uint8_t installed;
    int32_t axis;
    std::vector<int> axes;  // the axes handled, in order
};

TEST_F(MotionCommands, RatioCommandsReachOnlyAxesOneAndTwo) {
    const RatioScopeCase cases[] = {
        {4, 1, {1}},      {4, 2, {2}}, {4, 3, {}}, {4, 4, {}}, {1, 0, {}},  // round(0.5) is 0
        {2, 0, {1}},                                                        // round(1.0)
        {3, 0, {1, 2}},                                                     // round(1.5) is 2
        {4, 0, {1, 2}},                                                     // round(2.0)
        {4, 255, {1, 2}},  // no axis named acts as all (refused by axdrv_a)
        {8, 0, {1, 2}},    // more axes still reach only the ratio pair
        {8, 5, {}},
    };
    for (const RatioScopeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.installed) << " axes, axis " << c.axis);
        lib().InstalledAxes = c.installed;
        lib().CurrentAxis = kNoAxis;

        Script write;
        std::string write_report;
        for (int i : c.axes) {
            write.select(i).command(20, 98304);
            write_report += std::string(i == 1 ? "1" : "  2") + "SRA:";
        }
        write.command(26, 0);  // once, in every case
        if (kGeneration == Generation::A && c.axis == 255) {
            expect_run(c.axis, row::at("SRA:"), 1500, Script(), kWrongAxisReport);
            expect_run(c.axis, row::at("GRA:"), 0, Script(), kWrongAxisReport);
            continue;
        }
        expect_run(c.axis, row::at("SRA:"), 1500, write, write_report);

        lib().CurrentAxis = kNoAxis;
        Script read;
        std::string read_report;
        for (int i : c.axes) {
            read.select(i).read(89, i == 1 ? 98304 : -98304);
            read_report += i == 1 ? "1GRA:1500" : "  2GRA:-1500";
        }
        expect_run(c.axis, row::at("GRA:"), 0, read, read_report);
    }
}

TEST_F(MotionCommands, RatioWriteToTheSelectedAxisSkipsTheSelect) {
    lib().CurrentAxis = 1;
    expect_run(1, row::at("SRA:"), -1, Script().command(20, -66).command(26), "1SRA:");
}

TEST_F(MotionCommands, FixedPointReadsShowTheCountsScale) {
    expect_run(1, row::TY, 0, Script().select(1).read(75, 3145728), "1TY:120000");
    expect_run(1, row::at("TL:"), 0, Script().read(76, 32768), "1TL:1250");  // no second select
    expect_run(2, row::at("GPV:"), 0, Script().select(2).read(30, -1), "  2GPV:163840000");
    lib().InstalledAxes = 3;
    lib().CurrentAxis = 1;
    // All axes: each selected only when the cache differs, here all but the first.
    expect_run(0, row::TY, 0,
               Script().read(75, 65536).select(2).read(75, 0).select(3).read(75, 8192),
               "1TY:2500  2TY:0  3TY:312");
}

TEST_F(MotionCommands, FixedPointReadForAllAxesWithoutCachedAxis) {
    lib().InstalledAxes = 2;
    expect_run_no_axis_named(row::at("TL:"), 0,
                             Script().select(1).read(76, 65536).select(2).read(76, 0),
                             "1TL:2500  2TL:0");
}

// The measured velocity's exchange for the selected axis: position and time counter, a pause,
// again both.
Script& velocity_samples(Script& s, int32_t p1, int32_t t1, int32_t p2, int32_t t2) {
    return s.read(55, p1).read(62, t1).read(55, p2).read(62, t2);
}

TEST_F(MotionCommands, MeasuredVelocityReportsTheMeasurementOfEachAxis) {
    Script one;
    one.select(1);
    velocity_samples(one, 1000, 100, 1100, 110);
    expect_run(1, row::at("TV:"), 0, one, "1TV:25000");

    lib().InstalledAxes = 2;
    Script all;  // axis 1 is still selected
    velocity_samples(all, 1000, 100, 900, 110);
    all.select(2);
    velocity_samples(all, 0, 0, 3, 8);
    expect_run(0, row::at("TV:"), 0, all, "1TV:-25000  2TV:938");
}

TEST_F(MotionCommands, ChipFailureDoesNotStopTheCommandAndLeavesItsCode) {
    // A wrong checksum in the middle of an all-axes write: every step still runs.
    lib().InstalledAxes = 2;
    expect_run(
        0, row::SV, 2500,
        Script().select(1).command(17, 65536, 0).select(2).command(17, 65536).command(91, 15),
        "1SV:  2SV:");
    EXPECT_EQ(lib().ErrorStatus, 1);
}

}  // namespace
}  // namespace tx390::test
