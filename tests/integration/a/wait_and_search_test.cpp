// axdrv_a alone: a WaitStop that cannot complete gives up once the positions have stopped
// changing, and the edge search, which knows no limit inputs, runs on at a limit until Escape.
#include "sim_fixture.h"

namespace tx390::itest {
namespace {

class OldestOnSim : public SimBoard {
  protected:
    void start(const char* keys) {
        power_up(keys);
        run("1SV80000");
        run("1SA25000");
    }
};

// The switch at 3000 stops the axis within 40 ms; the wait ends 400 unchanged polls later.
TEST_F(OldestOnSim, WaitStopAtALimitGivesUpAfterTheStandstillBound) {
    TX390_REQUIRE_FAST_MODE();
    start("limp1=3000");
    MoveA(1, 5000);
    EXPECT_EQ(WaitStop(1), 0);
    EXPECT_GE(tx390sim_now_ms(), 2000u) << "not before two seconds of standstill";
    EXPECT_LT(tx390sim_now_ms(), 4000u);
    EXPECT_NEAR(tx390sim_actual_position(1), 3000, 160) << "held at the switch";
    EXPECT_EQ(tx390sim_target(1), 5000) << "nothing was stopped or moved";
}

TEST_F(OldestOnSim, EdgeSearchAtALimitPollsOnUntilEscape) {
    TX390_REQUIRE_FAST_MODE();
    start("limp1=20000;escape_at=3000");
    EXPECT_EQ(run("1FEP"), "Find Edge canceled");
    EXPECT_GE(tx390sim_now_ms(), 3000u) << "the limit, hit after 250 ms, did not end it";
    ASSERT_TRUE(settle(1));
    EXPECT_NEAR(tx390sim_actual_position(1), 20000, 160);
}

}  // namespace
}  // namespace tx390::itest
