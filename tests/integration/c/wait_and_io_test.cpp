// axdrv_c alone: WaitStop returning with the arrival, and the typed digital I/O (set_DOUT,
// get_DIN) through the board's latch and inputs.
#include <ostream>
#include <string>

#include "sim_fixture.h"

namespace tx390::itest {
namespace {

class NewestOnSim : public SimBoard {
  protected:
    static void fast_axis(int axis) {
        const std::string a = std::to_string(axis);
        run((a + "SV80000").c_str());
        run((a + "SA25000").c_str());
    }
};

// 32 counts a tick, 10 counts a tick squared: 5000 counts take 3.2 + 156.25 ticks, so the move
// arrives 64 ms after it starts; the wait polls every 25 ms and some.
TEST_F(NewestOnSim, WaitStopReturnsAtThePollAfterTheArrival) {
    TX390_REQUIRE_FAST_MODE();
    fast_axis(1);
    const uint32_t m0 = tx390sim_now_ms();
    MoveA(1, 5000);
    EXPECT_EQ(WaitStop(1), 2);
    EXPECT_EQ(tx390sim_commanded_position(1), 5000);
    EXPECT_GE(tx390sim_now_ms(), m0 + 64);
    EXPECT_LE(tx390sim_now_ms(), m0 + 64 + 30);
}

// Axis 0 waits for every axis in turn: both moves have ended when it returns.
TEST_F(NewestOnSim, WaitStopOfAllAxesWaitsForTheLongestMove) {
    fast_axis(1);
    fast_axis(3);
    MoveA(1, 1000);
    MoveA(3, -30000);
    EXPECT_EQ(WaitStop(0), 2);
    EXPECT_EQ(tx390sim_commanded_position(1), 1000);
    EXPECT_EQ(tx390sim_commanded_position(3), -30000);
    EXPECT_EQ(tx390sim_in_motion(3), 0);
}

struct OutCase {
    const char* brakes;  // text command run first
    int32_t bits;
    uint8_t latch;
};

void PrintTo(const OutCase& c, std::ostream* os) {
    *os << (*c.brakes ? c.brakes : "no brake command") << ", then set_DOUT(" << c.bits << ")";
}

class SetDout : public SimBoard, public ::testing::WithParamInterface<OutCase> {};

// The channel bits go out beside the brake bits, which only the brake commands change.
TEST_P(SetDout, WritesTheChannelsBesideTheBrakeBits) {
    const OutCase& c = GetParam();
    if (*c.brakes) run(c.brakes);
    set_DOUT(c.bits);
    EXPECT_EQ(tx390sim_output_latch(), c.latch);
}

INSTANTIATE_TEST_SUITE_P(NewestOnSim, SetDout,
                         ::testing::Values(OutCase{"", 0x2A, 0xEA}, OutCase{"", 0xFF, 0xFF},
                                           OutCase{"", 0x00, 0xC0}, OutCase{"", 0x13F, 0xFF},
                                           OutCase{"1BN", 0x3F, 0xBF}, OutCase{"2BN", 0x01, 0x41}));

TEST_F(NewestOnSim, SetDoutLeavesTheChannelStateOfTheTextCommands) {
    run("CN2");
    set_DOUT(0x3F);
    EXPECT_EQ(tx390sim_output_latch(), 0xFF);
    EXPECT_EQ(run("CN1"), "OUTPUT: 1 1 0 0 0 0 1 1");
    EXPECT_EQ(tx390sim_output_latch(), 0xC3) << "the text commands' own state is written again";
}

TEST_F(NewestOnSim, GetDinReadsTheBoardInputs) {
    for (const uint8_t inputs : {0x00, 0x5A, 0xA5, 0xFF}) {
        tx390sim_set_inputs(inputs);
        EXPECT_EQ(get_DIN(), inputs);
    }
}

}  // namespace
}  // namespace tx390::itest
