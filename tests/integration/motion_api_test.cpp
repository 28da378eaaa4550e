// The motion exports on the simulated board: the straight-line move of two axes, what `moving`
// and WaitStop answer for the states an axis can be in, and the edge search whose direction comes
// from the reference signal.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace tx390::itest {
namespace {

// VectorR of axes 1 and 2 in the form each library exports it; only axdrv_c takes an
// acceleration (the older ones keep the acceleration the axes have).
void vector_relative(int32_t d1, int32_t d2, int32_t velocity, int32_t acceleration) {
#if AXDRV_GENERATION == 3
    VectorR(1, 2, d1, d2, velocity, acceleration);
#elif AXDRV_GENERATION == 2
    (void)acceleration;
    VectorR(1, 2, d1, d2, velocity);
#else
    (void)acceleration;
    VectorR_12(velocity, d1, d2);
#endif
}

void fast_axis(int axis) {
    const std::string a = std::to_string(axis);
    run((a + "SV80000").c_str());
    run((a + "SA25000").c_str());
}

// ---- vector move -------------------------------------------------------------------------------

struct Line {
    int32_t d1;
    int32_t d2;
};

void PrintTo(const Line& l, std::ostream* os) {
    *os << "distances " << l.d1 << ", " << l.d2;
}

class VectorMoveOnSim : public SimBoard, public ::testing::WithParamInterface<Line> {};

// 50000 counts of path at 5000 counts/s: ten seconds on the straight line, both axes arriving
// together. The shares are 3000 and 4000 counts/s whatever the signs of the distances.
TEST_P(VectorMoveOnSim, FollowsTheLineAtThePathVelocityAndArrivesTogether) {
    TX390_REQUIRE_FAST_MODE();
    const Line& line = GetParam();
    // The older libraries share out only the velocity: both axes get the same steep acceleration.
    fast_axis(1);
    fast_axis(2);
    vector_relative(line.d1, line.d2, 5000, 1000);
    ASSERT_EQ(tx390sim_target(1), line.d1);
    ASSERT_EQ(tx390sim_target(2), line.d2);

    int64_t arrived[3] = {-1, -1, -1};
    int32_t at_2s[3] = {};
    int32_t at_7s[3] = {};
    double sampled_velocity = 0;
    int64_t worst_off_line = 0;
    for (int64_t ms = 0; ms <= 20000 && (arrived[1] < 0 || arrived[2] < 0); ++ms) {
        const int32_t p[3] = {0, tx390sim_commanded_position(1), tx390sim_commanded_position(2)};
        for (int axis = 1; axis <= 2; ++axis) {
            if (arrived[axis] < 0 && p[axis] == tx390sim_target(axis) &&
                tx390sim_in_motion(axis) == 0) {
                arrived[axis] = ms;
            }
        }
        // Distance of axis 2 from where the line puts it, given axis 1.
        const int64_t cross = int64_t{p[1]} * line.d2 - int64_t{p[2]} * line.d1;
        worst_off_line = std::max<int64_t>(worst_off_line, std::llabs(cross) / std::abs(line.d1));
        if (ms == 2000) {
            std::copy(p, p + 3, at_2s);
            axis_select(1);
            const double v1 = getQMC(30);
            axis_select(2);
            const double v2 = getQMC(30);
            sampled_velocity = std::hypot(v1, v2) / 65536.0 * 2500.0;
        }
        if (ms == 7000) std::copy(p, p + 3, at_7s);
        tx390sim_advance_ms(1);
    }
    ASSERT_GE(arrived[1], 0) << "axis 1 never arrived";
    ASSERT_GE(arrived[2], 0) << "axis 2 never arrived";
    EXPECT_LE(std::llabs(arrived[1] - arrived[2]), 1) << arrived[1] << " vs " << arrived[2];
    EXPECT_NEAR(double(arrived[1]), 10000.0, 5.0);
    EXPECT_LE(worst_off_line, 2) << "counts off the straight line";

    const double cruise = std::hypot(double(at_7s[1] - at_2s[1]), double(at_7s[2] - at_2s[2])) / 5;
    EXPECT_NEAR(cruise, 5000.0, 1.0) << "path velocity from the commanded positions";
    EXPECT_NEAR(sampled_velocity, 5000.0, 1.0) << "path velocity from the chip's registers";

    EXPECT_EQ(WaitStop(0), by_generation(2, 2, 1));
    EXPECT_NEAR(get_pos(1), line.d1, 1);
    EXPECT_NEAR(get_pos(2), line.d2, 1);
}

INSTANTIATE_TEST_SUITE_P(MotionApiOnSim, VectorMoveOnSim,
                         ::testing::Values(Line{30000, 40000}, Line{-30000, 40000},
                                           Line{30000, -40000}, Line{-30000, -40000}));

// ---- moving, WaitStop --------------------------------------------------------------------------

class MovingOnSim : public SimBoard {};

TEST_F(MovingOnSim, AnswersInTheSenseOfEachGeneration) {
    fast_axis(1);
    MoveA(1, 20000);
    tx390sim_advance_ms(50);
    ASSERT_EQ(tx390sim_in_motion(1), 1);
    // axdrv_a tests status bit 0, the chip's "motion complete" level.
    EXPECT_EQ(moving(1), by_generation(1, 0, 1)) << "in motion";
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(moving(1), by_generation(0, 1, 0)) << "at rest";
}

// axdrv_b's WaitStop takes its result 1 from its reverse-sense `moving`, that is while the axis
// is in motion, and knows no way out for an axis at rest short of its target.
constexpr int32_t kNeverReturns = std::numeric_limits<int32_t>::min();

struct WaitCase {
    const char* name;
    std::string keys;
    void (*start)();
    int32_t axis;
    int32_t c, b, a;  // WaitStop's answer in each library
};

void PrintTo(const WaitCase& w, std::ostream* os) {
    *os << w.name;
}

class WaitStopOnSim : public SimBoard, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitStopOnSim, Answers) {
    const WaitCase& w = GetParam();
    const int32_t expected = by_generation(w.c, w.b, w.a);
    power_up(w.keys);
    fast_axis(1);
    w.start();
    EXPECT_EQ(WaitStop(w.axis), expected);
    expect_before_safety_escape();
}

void no_move() {}
void move_1_to_5000() {
    MoveA(1, 5000);
}
void move_1_far() {
    MoveA(1, 50000);
}
void hold_escape() {
    tx390sim_hold_escape(1);
}

// axdrv_a: 1 after a completed wait, 0 for a wait given up because the positions stopped
// changing, 2 for an axis out of range; like axdrv_b's, its wait looks at no key.
const WaitCase kWaitCases[] = {
    {"MoveEndsAtItsTarget", kSafetyEscape, move_1_to_5000, 1, 2, 1, 1},
    {"AxisStoppedShortAtALimit", "limp1=3000" + kSafetyEscape, move_1_to_5000, 1, 1, kNeverReturns,
     0},
    {"EscapePressedDuringTheMove", "escape_at=300", move_1_far, 1, 3, 1, 1},
    {"AtRestAtItsTargetWithEscapeHeld", "", hold_escape, 1, 3, 2, 1},
    {"AllAxesAtRest", kSafetyEscape, no_move, 0, 2, 2, 1},
    {"AxisAboveInstalledAxes", "", no_move, 5, -1, -1, 2},
};

// A case whose wait never returns in this library is not instantiated for it (it would hang).
std::vector<WaitCase> wait_cases_that_return() {
    std::vector<WaitCase> cases;
    for (const WaitCase& w : kWaitCases) {
        if (by_generation(w.c, w.b, w.a) != kNeverReturns) cases.push_back(w);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MotionApiOnSim, WaitStopOnSim,
                         ::testing::ValuesIn(wait_cases_that_return()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- AutoFindEdge ------------------------------------------------------------------------------

#if AXDRV_GENERATION >= 2
struct AutoEdgeCase {
    const char* name;
    int32_t reference;
    int32_t direction;
    int32_t signal;  // the reference signal before the search
    int32_t code;    // 0: found, 231: ran away from the reference into a limit
    bool upward;     // the direction the search took
};

void PrintTo(const AutoEdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoFindEdgeOnSim : public SimBoard, public ::testing::WithParamInterface<AutoEdgeCase> {};

// The reference lies 5000 counts above or below the axis, the limits 20000 counts away on both
// sides: the direction flag set runs toward the reference, clear away from it.
TEST_P(AutoFindEdgeOnSim, ChoosesItsDirectionFromTheReferenceSignal) {
    const AutoEdgeCase& c = GetParam();
    power_up("ref1=" + std::to_string(c.reference) + ";limp1=20000;limn1=-20000" + kSafetyEscape);
    fast_axis(1);
    ASSERT_EQ(get_RefSignal(1), c.signal);
    AutoFindEdge(1, c.direction);
    expect_before_safety_escape();
    EXPECT_EQ(get_ErrorStatus(), c.code);
    ASSERT_TRUE(settle(1));
    const int32_t end = tx390sim_actual_position(1);
    if (c.code == 0) {
        EXPECT_NEAR(end, c.reference, 200) << "at the captured edge";
        EXPECT_NEAR(end, getQMC(54), 1);
        EXPECT_NE(get_RefSignal(1), c.signal) << "the edge was crossed";
    } else {
        EXPECT_NEAR(end, c.upward ? 20000 : -20000, 200) << "at the switch";
    }
}

INSTANTIATE_TEST_SUITE_P(
    MotionApiOnSim, AutoFindEdgeOnSim,
    ::testing::Values(AutoEdgeCase{"BelowItsReferenceSearchesUp", 5000, 1, 0, 0, true},
                      AutoEdgeCase{"AboveItsReferenceSearchesDown", -5000, 1, 1, 0, false},
                      AutoEdgeCase{"ClearFlagBelowSearchesDown", 5000, 0, 0, 231, false},
                      AutoEdgeCase{"ClearFlagAboveSearchesUp", -5000, 0, 1, 231, true}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tx390::itest
