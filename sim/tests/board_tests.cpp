// The board around the chip: digital port, Escape key and the clock.
#include <gtest/gtest.h>

#include "host.h"
#include "tx390sim.h"

// Declared with C linkage so that the name matches a function compiled as C.
extern "C" int tx390sim_c_header_smoke(void);

namespace {

class BoardTest : public ::testing::Test {
  protected:
    // Every test starts from a fresh power-up with the clock at 0. A fatal failure here keeps the
    // test body from running.
    void SetUp() override { ASSERT_EQ(tx390sim_configure("mode=fast"), 0); }
    Host host;
};

TEST_F(BoardTest, OutputLatchAndInputs) {
    EXPECT_EQ(tx390sim_output_latch(), 0xC0) << "both brakes released at power-up";
    host.out_digital(0x25);
    EXPECT_EQ(tx390sim_output_latch(), 0x25);
    EXPECT_EQ(host.in_digital(), 0) << "the port reads the inputs, not the latch";
    tx390sim_set_inputs(0x5A);
    EXPECT_EQ(host.in_digital(), 0x5A);
    // The latch still holds 0x25 here, so reading 0xC0 afterwards shows that configuring resets it
    // and does not merely change the inputs.
    ASSERT_EQ(tx390sim_configure("mode=fast;inputs=0x81"), 0);
    EXPECT_EQ(host.in_digital(), 0x81);
    EXPECT_EQ(tx390sim_output_latch(), 0xC0) << "configure is a power-up";
}

TEST_F(BoardTest, EscapePressIsSeenOnce) {
    EXPECT_EQ(tx390sim_escape(), 0);
    tx390sim_press_escape();
    EXPECT_NE(tx390sim_escape(), 0);
    EXPECT_EQ(tx390sim_escape(), 0) << "the press was consumed";

    tx390sim_hold_escape(1);
    EXPECT_NE(tx390sim_escape(), 0);
    EXPECT_NE(tx390sim_escape(), 0) << "held down: every query sees it";
    tx390sim_hold_escape(0);
    EXPECT_EQ(tx390sim_escape(), 0);

    // No query happens while the key is down, so the press has to be latched to be seen after the
    // release.
    tx390sim_hold_escape(1);  // pressed and released between two queries
    tx390sim_hold_escape(0);
    EXPECT_NE(tx390sim_escape(), 0);
    EXPECT_EQ(tx390sim_escape(), 0);
}

TEST_F(BoardTest, EscapeFromTheScenario) {
    ASSERT_EQ(tx390sim_configure("mode=fast;escape_at=50"), 0);
    tx390sim_advance_ms(49);
    EXPECT_EQ(tx390sim_escape(), 0);
    // In fast mode a tick read moves time by 1 ms, so 49 becomes 50 and the scheduled press falls
    // due.
    tx390sim_ticks_ms();
    EXPECT_NE(tx390sim_escape(), 0) << "pressed at 50 ms";
    EXPECT_EQ(tx390sim_escape(), 0);

    // One jump from 0 to 1000 passes over the press time without stopping on it.
    ASSERT_EQ(tx390sim_configure("mode=fast;escape_at=10"), 0);
    tx390sim_advance_ms(1000);
    EXPECT_NE(tx390sim_escape(), 0) << "a press long past is still pending until queried";

    ASSERT_EQ(tx390sim_configure("mode=fast;escape=down"), 0);
    EXPECT_NE(tx390sim_escape(), 0);
    EXPECT_NE(tx390sim_escape(), 0);
}

TEST_F(BoardTest, FastTimeAdvancesOnlyOnTickReads) {
    EXPECT_EQ(tx390sim_now_ms(), 0u);
    for (int i = 0; i < 1000; ++i) host.status();
    host.read_long(55);
    tx390sim_escape();
    EXPECT_EQ(tx390sim_now_ms(), 0u) << "port accesses and queries leave time alone";
    EXPECT_EQ(tx390sim_ticks_ms(), 1u);
    EXPECT_EQ(tx390sim_ticks_ms(), 2u);
    EXPECT_EQ(tx390sim_now_ms(), 2u);
    // Two tick reads plus 998 make 1000 ms, which the chip counts as 2500 ticks, or 2.5 per
    // millisecond.
    tx390sim_advance_ms(998);
    EXPECT_EQ(tx390sim_now_ms(), 1000u);
    EXPECT_EQ(host.read_long(62), 2500) << "chip ticks";
    ASSERT_EQ(tx390sim_configure("mode=fast"), 0);
    EXPECT_EQ(tx390sim_now_ms(), 0u);
}

TEST_F(BoardTest, FastModeIsDeterministic) {
    auto run = [&] {
        // Configuring inside the lambda gives both runs the same power-up state and a clock at 0.
        EXPECT_EQ(tx390sim_configure("mode=fast;ref1=300"), 0);
        host.move(1, 777, 40000, 3000);
        std::uint64_t trace = 0;
        for (int i = 0; i < 3000; ++i) {
            tx390sim_ticks_ms();
            // Multiplying before adding makes the result depend on the order of the positions as
            // well as their values. The unsigned arithmetic wraps harmlessly.
            trace = trace * 31 + static_cast<std::uint32_t>(tx390sim_actual_position(1));
        }
        return trace;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(BoardTest, TicksWrapAt32Bits) {
    // The tick read then takes the wide clock to 2^32, whose low 32 bits are 0.
    tx390sim_advance_ms(0xFFFFFFFFu);
    EXPECT_EQ(tx390sim_now_ms(), 0xFFFFFFFFu);
    EXPECT_EQ(tx390sim_ticks_ms(), 0u);
}

TEST_F(BoardTest, RealTimeFollowsTheClock) {
    ASSERT_EQ(tx390sim_configure("mode=realtime"), 0);
    const std::uint32_t a = tx390sim_ticks_ms();
    const std::uint32_t b = tx390sim_ticks_ms();
    // The bound is loose because real time may pass between the two reads on a busy machine.
    EXPECT_LE(b - a, 1000u) << "a tick read does not advance real time by itself";
    tx390sim_advance_ms(60000);
    // The earlier reading b was taken before the jump, so time that passes meanwhile can only
    // enlarge the difference.
    EXPECT_GE(tx390sim_now_ms() - b, 60000u);
}

TEST_F(BoardTest, FastModeSleepLeavesTimeAlone) {
    tx390sim_advance_ms(10);
    tx390sim_sleep_until(5000);
    EXPECT_EQ(tx390sim_now_ms(), 10u) << "time passes only as it is read";
    EXPECT_EQ(tx390sim_ticks_ms(), 11u);
}

TEST_F(BoardTest, RealTimeSleepEndsWhenTheClockReadsTheTime) {
    ASSERT_EQ(tx390sim_configure("mode=realtime"), 0);
    tx390sim_advance_ms(1000);  // skipped time counts, as the clock shows it
    const std::uint32_t start = tx390sim_ticks_ms();
    for (const std::uint32_t ahead : {1u, 3u, 20u}) {
        SCOPED_TRACE(ahead);
        // Read afresh on each pass, since the previous sleep has moved the clock. Only a lower
        // bound is checked, as the system may wake the thread late.
        const std::uint32_t from = tx390sim_ticks_ms();
        tx390sim_sleep_until(from + ahead);
        EXPECT_GE(tx390sim_ticks_ms() - from, ahead);
    }
    // The loop has slept at least 24 ms in total, so start is well in the past. The 1000 ms
    // skipped earlier also keeps before - 5 from wrapping below zero into a far future time.
    const std::uint32_t before = tx390sim_ticks_ms();
    tx390sim_sleep_until(start);  // a time that has come
    tx390sim_sleep_until(before - 5);
    EXPECT_LE(tx390sim_ticks_ms() - before, 1000u) << "returns at once";
}

TEST_F(BoardTest, HeaderWorksFromC) {
    EXPECT_EQ(tx390sim_c_header_smoke(), 0x80);
}

}  // namespace
