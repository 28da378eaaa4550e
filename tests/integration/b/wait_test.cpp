// axdrv_b alone: its `moving` answers 0 while the axis is in motion, so its WaitStop answers 1
// at the first poll of a running move; an application that waits for the arrival calls it again
// until it answers 2.
#include "sim_fixture.h"

namespace tx390::itest {
namespace {

class MiddleOnSim : public SimBoard {};

TEST_F(MiddleOnSim, WaitStopAnswers1WhileTheMoveRunsAnd2OnceItHasArrived) {
    run("1SV80000");
    run("1SA25000");
    MoveA(1, 5000);
    EXPECT_EQ(WaitStop(1), 1);
    EXPECT_EQ(tx390sim_in_motion(1), 1) << "returned while the axis moves";

    int32_t result = 1;
    for (int guard = 0; guard < 100 && result == 1; ++guard) result = WaitStop(1);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(tx390sim_commanded_position(1), 5000);
    EXPECT_EQ(tx390sim_in_motion(1), 0);
}

}  // namespace
}  // namespace tx390::itest
