// axdrv_c's motor-on step reads the velocity setting before it switches the motor on.
#include "chip/table.h"
#include "motion_commands_fixture.h"

namespace tx390::test {
namespace {

TEST_F(MotionCommands, MotorOnWithAFailedVelocityReadSendsNothing) {
    // The velocity read finds the chip busy: the setting it would restore is unknown, so neither
    // the motor-on command nor a velocity of 0 goes out.
    lib().OutputState = 0x40;
    lib().CurrentAxis = 1;
    expect_run(1, row::MN, 0, Script().not_ready(kReadyPollLimit), "1MN:");
    EXPECT_EQ(lib().ErrorStatus, 12);
}

}  // namespace
}  // namespace tx390::test
