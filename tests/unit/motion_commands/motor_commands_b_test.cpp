// axdrv_b's motor-on step: "MN:", "RET:" and "SIL:" send the motor-on command alone, without
// reading the velocity setting before it (75) or writing it back after it (17). The brake step of
// "MN:" and the velocity kept by "STP:" are as in the newest generation.
#include <string>

#include "command/table.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

class MotorCommandsB : public LibraryTest {
  protected:
    void expect_run(int32_t axis, const CommandEntry& row, const Script& exchange,
                    const std::string& report) {
        bus.expect(exchange);
        EXPECT_EQ(run_execute(axis, row, 0), report);
        EXPECT_TRUE(bus.finished());
    }
};

// The restart sequence for the selected axis, with the bare motor-on step.
Script& restart_steps(Script& s, int32_t position) {
    s.command(71, 0).command(40, 0).command(26, 0);
    s.read(55, position).command(16, position).command(26, 0);
    s.command(67, 0).command(26, 0);
    return s.command(40, 2000).command(26, 0);
}

TEST_F(MotorCommandsB, MotorOnReleasesAnEngagedBrakeThenSendsOnlyTheMotorOnCommand) {
    lib().OutputState = 0x05;  // two channels on, both brakes engaged
    expect_run(1, row::MN,
               Script().out(Port::Digital, 0x45).select(1).command(67, 0).command(26, 0), "1MN:");
    EXPECT_EQ(lib().BrakeBits, 0x40);

    // Released already: no brake step; only motors 1 and 2 have brakes.
    expect_run(1, row::MN, Script().command(67, 0).command(26, 0), "1MN:");
    expect_run(3, row::MN, Script().select(3).command(67, 0).command(26, 0), "  3MN:");

    lib().InstalledAxes = 2;
    lib().OutputState = 0;
    lib().BrakeBits = 0;
    expect_run(0, row::MN,
               Script()
                   .out(Port::Digital, 0x40)
                   .select(1)
                   .command(67, 0)
                   .command(26, 0)
                   .out(Port::Digital, 0xC0)
                   .select(2)
                   .command(67, 0)
                   .command(26, 0),
               "1MN:  2MN:");
}

TEST_F(MotorCommandsB, RestartSendsTheBareMotorOnStep) {
    Script one;
    restart_steps(one.select(2), 500);
    expect_run(2, row::at("RET:"), one, "  2RET:");

    lib().InstalledAxes = 2;
    Script all;
    restart_steps(all.select(1), 1);
    restart_steps(all.select(2), 2);
    expect_run(0, row::at("RET:"), all, "1RET:  2RET:");
}

TEST_F(MotorCommandsB, MotorOffRestartWaitsHalfASecondPumpingThenRestartsBare) {
    Script s;
    s.select(1).command(66, 0);
    restart_steps(s, -8);  // no select after the wait
    const uint32_t start = bus.now();
    expect_run(1, row::at("SIL:"), s, "1SIL:");
    EXPECT_GT(bus.now() - start, 500u);
    EXPECT_GT(bus.pumps(), 0);
}

TEST_F(MotorCommandsB, StopKeepingVelocityStillSavesAndRestoresIt) {
    Script s;
    s.select(2).read(75, 65536).command(70, 0).command(26, 0);
    s.read(55, -1234).command(16, -1234).command(17, 65536).command(26, 0);
    expect_run(2, row::at("STP:"), s, "  2STP:");
}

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
