// The executor's motion and parameter commands, exchange by exchange.
#include <string>

#include "base/generation.h"
#include "chip/table.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

class MotionCommands : public LibraryTest {
  protected:
    // Runs the row and checks the whole exchange and the report.
    void expect_run(int32_t axis, const CommandEntry& row, int32_t value, const Script& exchange,
                    const std::string& report) {
        bus.expect(exchange);
        EXPECT_EQ(run_execute(axis, row, value), report);
        EXPECT_TRUE(bus.finished());
    }
};

// The motor-on step with the velocity setting kept: read, switch on, write back, close.
Script& motor_on_keeping(Script& s, int32_t velocity) {
    return s.read(75, velocity).command(67, 0).command(17, velocity).command(26, 0);
}

// The restart sequence for the selected axis.
Script& restart_steps(Script& s, int32_t position, int32_t velocity) {
    s.command(71, 0).command(40, 0).command(26, 0);
    s.read(55, position).command(16, position).command(26, 0);
    motor_on_keeping(s, velocity);
    return s.command(40, 2000).command(26, 0);
}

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
    for (int32_t axis : {0, 255}) {
        SCOPED_TRACE(axis);
        Script s;
        for (int i = 1; i <= 4; ++i) s.select(i).command(17, 2097152);
        s.command(91, 15);
        expect_run(axis, row::SV, 80000, s, "1SV:  2SV:  3SV:  4SV:");
    }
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
    expect_run(1, iv, 5000, Script().not_ready(kReadyPollLimit), "1IV:");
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
    expect_run(1, mr, 300, Script().not_ready(kReadyPollLimit), "1MR:");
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
        {4, 255, {1, 2}},  // no axis named acts as all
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
    expect_run(255, row::at("TL:"), 0, Script().select(1).read(76, 65536).select(2).read(76, 0),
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

TEST_F(MotionCommands, MotorOnReleasesAnEngagedBrakeFirstAndKeepsTheVelocity) {
    lib().OutputState = 0x05;  // two output channels on, both brakes engaged
    Script s;
    s.out(Port::Digital, 0x45).select(1);
    motor_on_keeping(s, 3145728);
    expect_run(1, row::MN, 0, s, "1MN:");
    EXPECT_EQ(lib().OutputState, 0x45);
    EXPECT_EQ(lib().BrakeBits, 0x40);

    // Released already: no brake step.
    Script again;
    motor_on_keeping(again, 7);
    expect_run(1, row::MN, 0, again, "1MN:");

    // Only motors 1 and 2 have brakes.
    Script third;
    third.select(3);
    motor_on_keeping(third, 0);
    expect_run(3, row::MN, 0, third, "  3MN:");
    EXPECT_EQ(lib().OutputState, 0x45);
}

TEST_F(MotionCommands, MotorOnForAllAxesReleasesBothBrakesInTurn) {
    Script s;
    s.out(Port::Digital, 0x40).select(1);
    motor_on_keeping(s, 1);
    s.out(Port::Digital, 0xC0).select(2);
    motor_on_keeping(s, 2);
    s.select(3);
    motor_on_keeping(s, 3);
    s.select(4);
    motor_on_keeping(s, 4);
    expect_run(0, row::MN, 0, s, "1MN:  2MN:  3MN:  4MN:");
    EXPECT_EQ(lib().OutputState, 0xC0);
}

TEST_F(MotionCommands, MotorOnWithAFailedVelocityReadSendsNothing) {
    // The velocity read finds the chip busy: the setting it would restore is unknown, so neither
    // the motor-on command nor a velocity of 0 goes out.
    lib().OutputState = 0x40;
    lib().CurrentAxis = 1;
    expect_run(1, row::MN, 0, Script().not_ready(kReadyPollLimit), "1MN:");
    EXPECT_EQ(lib().ErrorStatus, 12);
}

TEST_F(MotionCommands, StopKeepingVelocityTargetsTheActualPosition) {
    const CommandEntry stp = row::at("STP:");
    Script s;
    s.select(2).read(75, 65536).command(70, 0).command(26, 0);
    s.read(55, -1234).command(16, -1234).command(17, 65536).command(26, 0);
    expect_run(2, stp, 0, s, "  2STP:");

    lib().InstalledAxes = 2;
    Script all;  // axis 2 is still selected, axis 1 is not
    all.select(1).read(75, 1).command(70).command(26).read(55, 10).command(16, 10);
    all.command(17, 1).command(26);
    all.select(2).read(75, 2).command(70).command(26).read(55, 20).command(16, 20);
    all.command(17, 2).command(26);
    expect_run(0, stp, 0, all, "1STP:  2STP:");
}

TEST_F(MotionCommands, RestartSequence) {
    const CommandEntry ret = row::at("RET:");
    Script s;
    s.select(1);
    restart_steps(s, 500, 3145728);
    expect_run(1, ret, 0, s, "1RET:");

    lib().InstalledAxes = 2;
    Script all;
    restart_steps(all, 1, 2);  // axis 1 is still selected
    all.select(2);
    restart_steps(all, 3, 4);
    expect_run(0, ret, 0, all, "1RET:  2RET:");
}

TEST_F(MotionCommands, MotorOffRestartWaitsHalfASecondPumpingMessages) {
    const CommandEntry sil = row::at("SIL:");
    Script s;
    s.select(2).command(66, 0);
    restart_steps(s, -8, 9);  // no select after the wait
    const uint32_t start = bus.now();
    expect_run(2, sil, 0, s, "  2SIL:");
    EXPECT_GT(bus.now() - start, 500u);
    EXPECT_GT(bus.pumps(), 0);
}

TEST_F(MotionCommands, MotorOffRestartForAllAxesWaitsForEachAxis) {
    lib().InstalledAxes = 2;
    Script s;
    s.select(1).command(66, 0);
    restart_steps(s, 1, 1);
    s.select(2).command(66, 0);
    restart_steps(s, 2, 2);
    const uint32_t start = bus.now();
    expect_run(0, row::at("SIL:"), 0, s, "1SIL:  2SIL:");
    EXPECT_GT(bus.now() - start, 1000u);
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
