// axdrv_b's motor-on step through the text front end: "1MN" sends the motor-on command alone,
// leaving the velocity register as that command leaves it (the exchanges of "MN:", "RET:",
// "SIL:" and "STP:" are in motion_commands_cb_test.cpp).
#include "library_fixture.h"

namespace tx390::test {
namespace {

class MotorCommandsB : public LibraryTest {};

TEST_F(MotorCommandsB, TextCommandMotorOnLeavesTheVelocityRegisterAlone) {
    lib().OutputState = 0x40;  // brake 1 released
    bus.expect(Script().select(1).command(67, 0).command(26, 0));
    char report[129];
    translate("1MN", report);
    EXPECT_STREQ(report, "1MN:");
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
