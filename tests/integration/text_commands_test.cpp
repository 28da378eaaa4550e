// Text commands through translate, carried out on the simulated board: a move and its wait, the
// velocity and acceleration settings read back, the reference edge search with its three ends,
// the output channels and inputs, and the brakes.
#include <ostream>
#include <string>

#include "sim_fixture.h"

namespace tx390::itest {
namespace {

constexpr const char* kReferenceFound = by_generation(
    "Reference Signal detected", "Reference Signal detected", "Reference signal detected");

// 80000 counts/s is 32 counts a tick, 80 counts a millisecond.
constexpr int kCountsPerMs = 80;

class TextCommandsOnSim : public SimBoard {
  protected:
    // Axis 1 at 80000 counts/s, reaching it within a few chip ticks.
    static void fast_axis_1() {
        ASSERT_EQ(run("1SV80000"), "1SV:");
        ASSERT_EQ(run("1SA25000"), "1SA:");
    }
};

TEST_F(TextCommandsOnSim, MoveThenWaitThenActualPositionIsTheTargetWithinTheServoError) {
    fast_axis_1();
    EXPECT_EQ(run("1MA5000"), "1MA:");
    EXPECT_EQ(tx390sim_target(1), 5000) << "the move was started";
    EXPECT_EQ(tx390sim_in_motion(1), 1);

    EXPECT_EQ(run("1WS"), "1WS: ");
    EXPECT_EQ(tx390sim_commanded_position(1), 5000) << "the wait ended with the move";
    EXPECT_EQ(tx390sim_in_motion(1), 0);
    const std::string position = run("1TP");
    EXPECT_EQ(position.rfind("1TP:", 0), 0u) << position;
    EXPECT_NEAR(reported_number(position), 5000, 1) << position;
    EXPECT_EQ(run("1TT"), "1TT:5000");
}

TEST_F(TextCommandsOnSim, RelativeMovesAddToTheTargetOnEveryAxis) {
    fast_axis_1();
    EXPECT_EQ(run("2SV80000"), "  2SV:");
    EXPECT_EQ(run("2SA25000"), "  2SA:");
    run("1MA1000");
    run("2MA-3000");
    run("1MR500");
    run("2MR500");
    run("0WS");
    EXPECT_EQ(tx390sim_commanded_position(1), 1500);
    EXPECT_EQ(tx390sim_commanded_position(2), -2500);
    EXPECT_EQ(run("0TT"), "1TT:1500  2TT:-2500  3TT:0  4TT:0") << "3 and 4 never moved";
}

struct ReadBack {
    const char* set;
    const char* read;
    const char* report;
};

void PrintTo(const ReadBack& c, std::ostream* os) {
    *os << c.set << " then " << c.read;
}

class SettingsReadBack : public SimBoard, public ::testing::WithParamInterface<ReadBack> {};

// The conversion into the chip's fixed point and back is exact for these values. The read-back
// takes the register's integer part as unsigned, so a negative acceleration shows as
// 65535 x 2500.
TEST_P(SettingsReadBack, ReportsTheValueSet) {
    const ReadBack& c = GetParam();
    run(c.set);
    EXPECT_EQ(run(c.read), c.report);
}

INSTANTIATE_TEST_SUITE_P(TextCommandsOnSim, SettingsReadBack,
                         ::testing::Values(ReadBack{"1SV80000", "1TY", "1TY:80000"},
                                           ReadBack{"2SV-120000", "2TY", "  2TY:120000"},
                                           ReadBack{"1SA5000", "1TL", "1TL:5000"},
                                           ReadBack{"3SA-2500", "3TL", "  3TL:163837500"}));

// ---- edge search -------------------------------------------------------------------------------

struct EdgeCase {
    const char* name;
    const char* command;
    int32_t reference;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class EdgeSearchFindsTheReference : public TextCommandsOnSim,
                                    public ::testing::WithParamInterface<EdgeCase> {};

// The capture is the actual position when the input changes level: at or above the reference
// going up, below it going down, within a millisecond's travel. The search then moves back there.
TEST_P(EdgeSearchFindsTheReference, AndEndsAtTheCapturedPosition) {
    const EdgeCase& c = GetParam();
    power_up("ref1=" + std::to_string(c.reference) + kSafetyEscape);
    fast_axis_1();
    EXPECT_EQ(run(c.command), kReferenceFound);
    expect_before_safety_escape();
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 0);
#endif
    const int32_t captured = getQMC(54);
    if (c.reference > 0) {
        EXPECT_GE(captured, c.reference);
        EXPECT_LT(captured, c.reference + 2 * kCountsPerMs);
    } else {
        EXPECT_LT(captured, c.reference);
        EXPECT_GT(captured, c.reference - 2 * kCountsPerMs);
    }
    EXPECT_EQ(tx390sim_target(1), captured) << "the move back aims at the capture";
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(tx390sim_commanded_position(1), captured);
    EXPECT_NEAR(tx390sim_actual_position(1), captured, 1);
}

INSTANTIATE_TEST_SUITE_P(TextCommandsOnSim, EdgeSearchFindsTheReference,
                         ::testing::Values(EdgeCase{"Upward", "1FEP", 5000},
                                           EdgeCase{"Downward", "1FEN", -5000}),
                         [](const auto& info) { return std::string(info.param.name); });

#if AXDRV_GENERATION >= 2
struct LimitCase {
    const char* name;
    const char* command;
    std::string limits;
    int32_t limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class EdgeSearchMeetsALimit : public TextCommandsOnSim,
                              public ::testing::WithParamInterface<LimitCase> {};

// No reference on the way (it lies at 1000000): the switch stops the axis, the search stops it
// where it stands and gives code 231.
TEST_P(EdgeSearchMeetsALimit, EndsWithCode231AtTheSwitch) {
    const LimitCase& c = GetParam();
    power_up(c.limits + kSafetyEscape);
    fast_axis_1();
    EXPECT_EQ(run(c.command), "No Ref found but Limit hit");
    expect_before_safety_escape();
    EXPECT_EQ(get_ErrorStatus(), 231);
    ASSERT_TRUE(settle(1));
    const int32_t stopped = tx390sim_actual_position(1);
    if (c.limit > 0) {
        EXPECT_GE(stopped, c.limit);
        EXPECT_LT(stopped, c.limit + 2 * kCountsPerMs);
    } else {
        EXPECT_LE(stopped, c.limit);
        EXPECT_GT(stopped, c.limit - 2 * kCountsPerMs);
    }
    EXPECT_EQ(tx390sim_target(1), stopped) << "stopped where it stands, not aiming further";
}

INSTANTIATE_TEST_SUITE_P(TextCommandsOnSim, EdgeSearchMeetsALimit,
                         ::testing::Values(LimitCase{"Positive", "1FEP", "limp1=20000", 20000},
                                           LimitCase{"Negative", "1FEN", "limn1=-20000", -20000}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// Escape at 400 ms lands inside the search: the reference at 1000000 is 12 s of travel away.
TEST_F(TextCommandsOnSim, EscapeDuringTheSearchStopsTheAxisThere) {
    TX390_REQUIRE_FAST_MODE();
    constexpr uint32_t kEscapeMs = 400;
    power_up("escape_at=" + std::to_string(kEscapeMs));
    fast_axis_1();
    ASSERT_LT(tx390sim_now_ms(), kEscapeMs / 2) << "the press must come after the search began";

    EXPECT_EQ(run("1FEP"), "Find Edge canceled");
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 230);
#endif
    EXPECT_GE(tx390sim_now_ms(), kEscapeMs);
    EXPECT_LT(tx390sim_now_ms(), kEscapeMs + 20) << "seen at the next poll";
    ASSERT_TRUE(settle(1));
    const int32_t stopped = tx390sim_actual_position(1);
    EXPECT_GT(stopped, 10000) << "the axis had been moving";
    EXPECT_LT(stopped, 1000000);
    EXPECT_NEAR(tx390sim_target(1), stopped, 1) << "the stop aims where the axis stood";
}

// ---- outputs, inputs ---------------------------------------------------------------------------

struct OutputCase {
    const char* command;
    const char* report;
    uint8_t latch;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.command;
}

class OutputChannels : public SimBoard, public ::testing::WithParamInterface<OutputCase> {};

// From the fixture's state: channels off, both brakes released (latch 0xC0).
TEST_P(OutputChannels, ReachTheBoardLatch) {
    const OutputCase& c = GetParam();
    EXPECT_EQ(run(c.command), c.report);
    EXPECT_EQ(tx390sim_output_latch(), c.latch);
}

// axdrv_a's channels are eight plain bits (7 and 8 are the brake bits on this board) and it
// accepts an axis digit; the newer libraries keep the brakes out of the channel commands.
INSTANTIATE_TEST_SUITE_P(
    TextCommandsOnSim, OutputChannels,
    ::testing::Values(
        OutputCase{"CN3", "OUTPUT: 1 1 0 0 0 1 0 0", 0xC4},
        OutputCase{"CN0", "OUTPUT: 1 1 1 1 1 1 1 1", 0xFF},
        OutputCase{"CF0",
                   by_generation("OUTPUT: 1 1 0 0 0 0 0 0", "OUTPUT: 1 1 0 0 0 0 0 0",
                                 "OUTPUT: 0 0 0 0 0 0 0 0"),
                   by_generation<uint8_t>(0xC0, 0xC0, 0x00)},
        OutputCase{"1CN3",
                   by_generation("ERROR: Axis specifier not allowed",
                                 "ERROR: Axis specifier not allowed", "OUTPUT: 1 1 0 0 0 1 0 0"),
                   by_generation<uint8_t>(0xC0, 0xC0, 0xC4)},
        OutputCase{"CF8",
                   by_generation("ERROR: Wrong channel number", "ERROR: Wrong channel number",
                                 "OUTPUT: 0 1 0 0 0 0 0 0"),
                   by_generation<uint8_t>(0xC0, 0xC0, 0x40)},
        OutputCase{"CN9",
                   by_generation("ERROR: Wrong channel number", "ERROR: Wrong channel number",
                                 "ERROR: Wrong channel specified"),
                   0xC0}));

TEST_F(TextCommandsOnSim, ChannelsAccumulateAndInputsAreReadLive) {
    power_up("inputs=0x35");
    EXPECT_EQ(run("TC"), "INPUT : 0 0 1 1 0 1 0 1");
    EXPECT_EQ(run("TZ"), "INPUT :53");
    tx390sim_set_inputs(0xA0);
    EXPECT_EQ(run("TC"), "INPUT : 1 0 1 0 0 0 0 0");

    run("CN3");
    EXPECT_EQ(run("CN1"), "OUTPUT: 1 1 0 0 0 1 0 1");
    EXPECT_EQ(tx390sim_output_latch(), 0xC5);
    EXPECT_EQ(run("CF3"), "OUTPUT: 1 1 0 0 0 0 0 1");
    EXPECT_EQ(tx390sim_output_latch(), 0xC1);
}

// ---- brakes ------------------------------------------------------------------------------------

#if AXDRV_GENERATION >= 2
struct BrakeCase {
    int axis;
    const char* on;
    const char* off;
    const char* on_report;
    uint8_t released_bit;
};

void PrintTo(const BrakeCase& c, std::ostream* os) {
    *os << c.on << " then " << c.off;
}

class Brakes : public TextCommandsOnSim, public ::testing::WithParamInterface<BrakeCase> {};

// The engaged brake and the motor switched off hold the axis; motor on releases it again.
TEST_P(Brakes, EngageSwitchesTheMotorOffAndMotorOnReleases) {
    const BrakeCase& c = GetParam();
    const int other = 3 - c.axis;
    const std::string axis = std::to_string(c.axis);
    run((axis + "SV80000").c_str());
    run((axis + "SA25000").c_str());
    EXPECT_EQ(run(c.on), c.on_report);
    EXPECT_EQ(tx390sim_output_latch(), kLatchAtPowerUp & ~c.released_bit);
    EXPECT_EQ(tx390sim_motor_on(c.axis), 0);
    EXPECT_EQ(tx390sim_motor_on(other), 1);

    MoveA(c.axis, 2000);
    tx390sim_advance_ms(500);
    EXPECT_EQ(tx390sim_actual_position(c.axis), 0) << "held";

    run(c.off);  // motor on: releases the brake first
    EXPECT_EQ(tx390sim_output_latch(), kLatchAtPowerUp);
    EXPECT_EQ(tx390sim_motor_on(c.axis), 1);
    MoveA(c.axis, 2000);
    ASSERT_TRUE(settle(c.axis));
    EXPECT_NEAR(tx390sim_actual_position(c.axis), 2000, 1);
}

INSTANTIATE_TEST_SUITE_P(
    TextCommandsOnSim, Brakes,
    ::testing::Values(BrakeCase{1, "1BN", "1MN", "Brake Motor #1 ON", kBrake1Released},
                      BrakeCase{2, "2BN", "2MN", "Brake Motor #2 ON", kBrake2Released}));
#endif

}  // namespace
}  // namespace tx390::itest
