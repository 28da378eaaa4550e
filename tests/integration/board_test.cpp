// The driver library and the simulated board together: detection, initialisation, a move at the
// time the trapezoid predicts, and the fault modes with the codes the library gives for them
// (axdrv_a keeps no error status: there only the results show).
#include <cmath>

#include "sim_fixture.h"

namespace tx390::itest {
namespace {

class BoardOnSim : public SimBoard {};

TEST_F(BoardOnSim, IsFoundAndInitialised) {
    EXPECT_EQ(Board_Installed(), 1);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 0);
#endif
    EXPECT_EQ(Axis_Installed(), 4);
    const int32_t status = InitBoard(9);
    EXPECT_GE(status, 128) << "ready bit set at the end";
    EXPECT_EQ(tx390sim_config_byte(), 9);
    InitAxis(1);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 0);
#endif
    EXPECT_EQ(tx390sim_selected_axis(), 1);
    EXPECT_EQ(getQMC(75), 120000) << "velocity default read back";
    EXPECT_EQ(autodetect(), 255) << "normally closed switches, none hit";
}

TEST_F(BoardOnSim, MoveReachesItsTargetWhenTheTrapezoidPredicts) {
    InitBoard(9);
    InitAxis(2);
    const int32_t velocity = 32 << 16;     // 32 counts a tick
    const int32_t acceleration = 1 << 14;  // 0.25 counts a tick squared
    const int32_t target = 50000;
    setQMC(17, velocity);
    setQMC(18, acceleration);
    setQMC(16, target);
    setQMC(26, 0);
    const uint32_t m0 = tx390sim_now_ms();
#if AXDRV_GENERATION >= 2
    ASSERT_EQ(get_ErrorStatus(), 0);
#endif

    const double v = 32.0, a = 0.25, d = target;
    const double ticks = d >= v * v / a ? v / a + d / v : 2 * std::sqrt(d / a);
    const auto predicted = static_cast<uint32_t>(std::ceil(ticks / 2.5));

    // Bounded by simulated time, which in real time passes whatever the loop does.
    uint32_t arrived = 0;
    while (arrived == 0 && tx390sim_now_ms() - m0 < 2 * predicted + 1000) {
        if (getQMC(29) == target) arrived = tx390sim_now_ms() - m0;
        tick();
    }
    ASSERT_NE(arrived, 0u) << "the move never arrived";
    EXPECT_NEAR(double(arrived), double(predicted), double(time_slack_ms()));
    EXPECT_NEAR(getQMC(55), target, 1) << "actual position settles at the target";
}

TEST_F(BoardOnSim, NeverReadyGivesTheCodesOfABusyChipAndNothingHangs) {
    power_up("fault=never_ready");
    EXPECT_EQ(Board_Installed(), 0);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 12);
#endif
    EXPECT_EQ(InitBoard(9), -1);
    EXPECT_EQ(getQMC(55), 0);
    axis_select(2);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 50);
#endif
}

TEST_F(BoardOnSim, BusOfAllOnesIsNoBoard) {
    power_up("fault=all_ones");
    EXPECT_EQ(Board_Installed(), 0);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 1) << "every poll succeeds, no checksum matches";
#endif
    EXPECT_EQ(Axis_Installed(), 8);
}

TEST_F(BoardOnSim, CorruptedChecksumGivesCode1) {
    power_up("fault=bad_checksum");
    setQMC(17, 120000);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 1);
#endif
    EXPECT_EQ(getQMC(75), 120000) << "the command itself was delivered";
}

#if AXDRV_GENERATION >= 2
TEST_F(BoardOnSim, ReadyDroppingInsideATransferGivesCode10ThenCode12) {
    power_up("fault=drop_ready:2");
    setQMC(17, 120000);
    EXPECT_EQ(get_ErrorStatus(), 10);
    setQMC(17, 1);
    EXPECT_EQ(get_ErrorStatus(), 12);
}

TEST_F(BoardOnSim, ReadyAfterKStatusReadsIsWithinOrBeyondThePollLimit) {
    power_up("fault=ready_after:4999");
    setQMC(26, 0);
    EXPECT_EQ(get_ErrorStatus(), 0) << "ready at the 5000th read is in time";

    power_up("fault=ready_after:5000");
    setQMC(26, 0);
    EXPECT_EQ(get_ErrorStatus(), 1) << "12 first, then a checksum read of a command never sent";
}
#endif

// A short busy spell makes the search's select of axis 1 fail: its long move must not go to
// axis 4, which the chip still has selected, and the search must not poll an axis at rest.
TEST_F(BoardOnSim, AFailedSelectSendsNothingOfTheCommandToAnotherAxis) {
    EXPECT_EQ(get_pos(4), 0);
    ASSERT_EQ(tx390sim_selected_axis(), 4);
    // axdrv_a's search selects the axis once more before its move: the spell covers both.
    ASSERT_EQ(tx390sim_set_fault(
                  by_generation("ready_after:6000", "ready_after:6000", "ready_after:10001")),
              0);
#if AXDRV_GENERATION >= 2
    AutoFindEdge(1, 1);
    EXPECT_EQ(get_ErrorStatus(), 50);
#else
    // axdrv_a keeps no code: its report says why the search did not run.
    EXPECT_EQ(run("1FEP"), "ERROR: board not ready");
#endif
    for (int axis = 1; axis <= 4; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_EQ(tx390sim_target(axis), 0);
        EXPECT_EQ(tx390sim_in_motion(axis), 0);
    }
    // Past the spell the chip answers again, and an axis the board lacks answers 0.
    EXPECT_EQ(run("4TP"), "  4TP:0");
    EXPECT_EQ(get_pos(9), 0);
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 51);
#endif
    EXPECT_EQ(tx390sim_selected_axis(), 4) << "nothing selected for axis 9";
}

// Load-time scenarios: each runs in a process of its own, started with its TX390_SIM.
// What the load step left: ErrorStatus (where the generation keeps one; -1 not looked at), the
// report of "TP:" on an axis argument, and Axis_Installed's answer (0 not asked).
struct LoadScenario {
    const char* name;  // the CTest entry <gen>.load.<name> runs the process with its TX390_SIM
    int error_status;
    int32_t axis;
    const char* report;
    int32_t axis_installed;
};

void PrintTo(const LoadScenario& s, std::ostream* os) {
    *os << s.name;
}

class LoadTime : public ::testing::TestWithParam<LoadScenario> {};

TEST_P(LoadTime, LeavesTheBoardAsTheScenarioMadeIt) {
    const LoadScenario& scenario = GetParam();
    TX390_REQUIRE_LOAD_SCENARIO(scenario.name);
#if AXDRV_GENERATION >= 2
    if (scenario.error_status >= 0) {
        EXPECT_EQ(get_ErrorStatus(), scenario.error_status);
    }
#endif
    if (scenario.axis_installed != 0) {
        EXPECT_EQ(Axis_Installed(), scenario.axis_installed);
    }
    char report[256];
    execute(scenario.axis, CommandEntry{0x0237, 3, {'T', 'P', ':'}}, 0, report);
    EXPECT_STREQ(report, scenario.report);
}

INSTANTIATE_TEST_SUITE_P(
    LoadTime, LoadTime,
    ::testing::Values(
        // An absent board that is never ready: the axis count is not read, so the four axes
        // stay, and 12; a read answers the failure value (axdrv_a: says why in its report).
        LoadScenario{"never_ready", 12, 2,
                     by_generation("  2TP:0", "  2TP:0", "ERROR: board not ready"), 0},
        // Two axes are counted, and the chip's count corrected without an error.
        LoadScenario{"two_axes", 0, 0, "1TP:0  2TP:0", 0},
        // Eight axes are counted, but only four are used.
        LoadScenario{"eight_axes", -1, 0, "1TP:0  2TP:0  3TP:0  4TP:0", 8}),
    [](const ::testing::TestParamInfo<LoadScenario>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace tx390::itest
