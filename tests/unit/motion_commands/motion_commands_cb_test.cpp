// The motor commands of the generations with brakes: the brake release before motor-on, and the
// velocity setting kept around motor-on (not in axdrv_b), stop, restart and motor-off restart.
#include "base/generation.h"
#include "chip/table.h"
#include "motion_commands_fixture.h"

namespace tx390::test {
namespace {

// The motor-on step with the velocity setting kept: read, switch on, write back, close. axdrv_b
// sends the motor-on command alone, neither reading the setting nor writing it back.
Script& motor_on_keeping(Script& s, int32_t velocity) {
    if (kGeneration == Generation::B) return s.command(67, 0).command(26, 0);
    return s.read(75, velocity).command(67, 0).command(17, velocity).command(26, 0);
}

// The restart sequence for the selected axis.
Script& restart_steps(Script& s, int32_t position, int32_t velocity) {
    s.command(71, 0).command(40, 0).command(26, 0);
    s.read(55, position).command(16, position).command(26, 0);
    motor_on_keeping(s, velocity);
    return s.command(40, 2000).command(26, 0);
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

}  // namespace
}  // namespace tx390::test
