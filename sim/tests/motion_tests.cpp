// Axes: buffered registers and updates, the trapezoid and its arrival time, servo error, stop,
// motor off/on, position redefinition, reference capture, limits and brakes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "host.h"
#include "tx390sim.h"

namespace {

// Runs moves on the simulated axes and compares positions, arrival times and status bits with a
// trapezoid computed separately by trapezoid_ms. Velocities and accelerations are 16.16 fixed
// point per chip tick, with 2.5 ticks to the millisecond, and fixed builds such register values:
// fixed(0.25) is 16384. A move is loaded into buffered registers, started by an update (26 for the
// selected axis, 91 for a mask of axes), and then simulated time is advanced. Results are read
// both through opcodes and through the tx390sim_ functions, which need no selection.
constexpr std::int32_t fixed(double x) {
    return static_cast<std::int32_t>(x * 65536);
}

// Arrival of a move from rest, in ms after its update: the trapezoid in chip ticks / 2.5.
double trapezoid_ms(std::int32_t velocity, std::int32_t acceleration, double distance) {
    // Signs are dropped because the registers may be negative. The direction of a move comes from
    // its target alone.
    const double v = std::abs(velocity) / 65536.0;
    const double a = std::abs(acceleration) / 65536.0;
    const double d = std::fabs(distance);
    // Speeding up and slowing down take v * v / a counts together. A shorter move never reaches v
    // and is a triangle. At v 32 and a 1 that is 1024 counts: 100000 counts take 32 + 3125 = 3157
    // ticks, 1262.8 ms, while 500 counts take 2 * sqrt(500), about 44.7 ticks or 17.9 ms.
    const double ticks = d >= v * v / a ? v / a + d / v : 2 * std::sqrt(d / a);
    return ticks / 2.5;
}

class Motion : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(tx390sim_configure("mode=fast"), 0); }

    // Leaves the axis selected, so later reads without a select of their own go to it.
    std::uint16_t status(int axis) {
        host.select(axis);
        return host.read_word(49);
    }
    Host host;
};

TEST_F(Motion, MoveArrivesExactlyAtTheTrapezoidTime) {
    struct Case {
        const char* what;
        std::int32_t start, target, velocity, acceleration;
    };
    const Case cases[] = {
        {"trapezoid, 80000 counts/s", 0, 100000, fixed(32), fixed(1)},
        {"triangle", 0, 500, fixed(32), fixed(1)},
        {"driver's axis defaults, negative", 0, -10000, 120000, 5000},
        {"one count", 0, 1, fixed(1), fixed(1)},
        {"from a redefined position, negative registers", 5000, 2000, -fixed(4), -fixed(0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(tx390sim_configure("mode=fast"), 0);
        host.select(1);
        host.command2(77, c.start);
        host.move(1, c.target, c.velocity, c.acceleration);
        const std::uint32_t m0 = tx390sim_now_ms();
        ASSERT_TRUE(tx390sim_in_motion(1));
        ASSERT_EQ(status(1) & 0x0400, 0x0400);

        // One millisecond at full speed covers 2.5 ticks, plus one count for rounding: 81 counts
        // at velocity 32.
        const double max_step = std::abs(c.velocity) / 65536.0 * 2.5 + 1;
        const int dir = c.target > c.start ? 1 : -1;
        std::int32_t last = c.start;
        bool smooth = true, monotonic = true;
        // run_until calls the condition before each millisecond it runs, so the lambda also
        // samples the path and checks each step on the way. It returns the absolute simulated
        // time, hence the subtraction of m0.
        const std::uint32_t arrival = run_until(
            [&] {
                const std::int32_t p = tx390sim_commanded_position(1);
                smooth = smooth && std::abs(p - last) <= max_step;
                monotonic = monotonic && (p - last) * dir >= 0;
                last = p;
                return p == c.target;
            },
            100000);
        const double predicted = trapezoid_ms(c.velocity, c.acceleration, c.target - c.start);
        // Time is seen in whole milliseconds, so arrival shows at the first one not before the
        // prediction: 1262.8 becomes 1263.
        EXPECT_GE(arrival - m0, predicted);
        EXPECT_LT(arrival - m0, predicted + 1);
        EXPECT_TRUE(smooth) << "commanded position jumped";
        EXPECT_TRUE(monotonic);
        EXPECT_FALSE(tx390sim_in_motion(1)) << "motion ends when the target is reached";
        EXPECT_EQ(status(1) & 0x0400, 0);

        // The trajectory has ended but the servo lags behind it. The wait lets the actual position
        // close up, and one count of error may remain.
        tx390sim_advance_ms(200);
        EXPECT_EQ(host.read_long(29), c.target);
        EXPECT_EQ(host.read_long(74), c.target);
        EXPECT_LE(std::abs(host.read_long(55) - c.target), 1) << "settles at the target";
        EXPECT_LE(std::abs(host.read_signed(96)), 1);
    }
}

TEST_F(Motion, CruiseRunsAtTheVelocityRegisterWithServoLag) {
    host.move(1, 100000, fixed(32), fixed(1));
    // 400 ms are 1000 ticks. The ramp takes 32 of them and the axis has gone 31488 counts of
    // 100000, so it is well inside the cruise.
    tx390sim_advance_ms(400);
    EXPECT_EQ(host.read_long(30), fixed(32)) << "commanded velocity in 16.16 counts/tick";
    const std::int32_t error = host.read_signed(96);
    // The servo error is commanded minus actual, so it is positive while the axis trails a forward
    // move.
    EXPECT_EQ(error, host.read_long(29) - host.read_long(55));
    EXPECT_GT(error, 0) << "actual follows behind";
    EXPECT_LT(error, 500);
    EXPECT_EQ(host.read_long(62), 1000) << "time counter: 2.5 chip ticks per ms";
}

TEST_F(Motion, RegistersWaitForTheirUpdate) {
    host.load_move(1, 3000, fixed(8), fixed(1));
    host.load_move(2, 4000, fixed(8), fixed(1));
    host.load_move(3, 5000, fixed(8), fixed(1));
    tx390sim_advance_ms(1000);
    for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_FALSE(tx390sim_in_motion(axis)) << axis;
        EXPECT_EQ(tx390sim_commanded_position(axis), 0) << axis;
    }
    host.select(2);
    EXPECT_EQ(host.read_long(74), 4000) << "74 reads the buffered target";
    EXPECT_EQ(tx390sim_target(2), 0) << "the trajectory still runs to the old one";

    // Bit n - 1 stands for axis n. Axis 2 is the selected one here and must still not start, since
    // 91 goes by its mask and not by the selection.
    host.command1(91, 0b101);  // axes 1 and 3
    EXPECT_TRUE(tx390sim_in_motion(1));
    EXPECT_FALSE(tx390sim_in_motion(2));
    EXPECT_TRUE(tx390sim_in_motion(3));
    tx390sim_advance_ms(2000);
    EXPECT_EQ(tx390sim_commanded_position(1), 3000);
    EXPECT_EQ(tx390sim_commanded_position(2), 0);
    EXPECT_EQ(tx390sim_commanded_position(3), 5000);

    // The values loaded for axis 2 are still buffered and need only their own update.
    host.select(2);
    host.command0(26);
    tx390sim_advance_ms(2000);
    EXPECT_EQ(tx390sim_commanded_position(2), 4000);
}

TEST_F(Motion, NewTargetMidMoveReversesSmoothly) {
    host.move(1, 100000, fixed(32), fixed(1));
    tx390sim_advance_ms(200);  // 500 ticks: 512 counts accelerating, then 468 ticks at 32
    // 512 + 14976 = 15488 counts.
    const double here = 512 + 468 * 32;
    host.command2(16, -1000);
    host.command0(26);
    const std::uint32_t m0 = tx390sim_now_ms();
    // Decelerate to rest (32 ticks, 512 counts further), then a fresh trapezoid back.
    const double expected = 32 / 2.5 + trapezoid_ms(fixed(32), fixed(1), here + 512 + 1000);
    std::int32_t last = tx390sim_commanded_position(1);
    int max_step = 0;
    const std::uint32_t arrival = run_until(
        [&] {
            const std::int32_t p = tx390sim_commanded_position(1);
            max_step = std::max(max_step, std::abs(p - last));
            last = p;
            return p == -1000;
        },
        100000);
    EXPECT_GE(arrival - m0, expected);
    EXPECT_LT(arrival - m0, expected + 1);
    // The same limit as for a plain move, 2.5 * 32 + 1, so the reversal must not jump either.
    EXPECT_LE(max_step, 81);
}

TEST_F(Motion, StopDeceleratesToRestAndClearsTheVelocity) {
    host.move(1, 100000, fixed(32), fixed(1));
    tx390sim_advance_ms(400);
    const std::int32_t at_stop = tx390sim_commanded_position(1);
    EXPECT_EQ(host.command0(70), 70);
    EXPECT_EQ(host.read_long(75), 0) << "70 zeroes the velocity setting";
    EXPECT_TRUE(tx390sim_in_motion(1)) << "the stop waits for the update";
    host.command0(26);
    const std::uint32_t m0 = tx390sim_now_ms();
    const std::uint32_t rest = run_until([] { return !tx390sim_in_motion(1); }, 1000);
    // 32 ticks are 12.8 ms, seen as 13 whole milliseconds.
    EXPECT_EQ(rest - m0, 13u) << "32 counts/tick at 1 count/tick^2: 32 ticks";
    // The speed falls evenly from 32 to 0, an average of 16 over 32 ticks, which is 512 counts.
    EXPECT_NEAR(tx390sim_commanded_position(1) - at_stop, 512, 1);
    EXPECT_NE(host.read_long(29), host.read_long(74)) << "stopped short of the target";
}

TEST_F(Motion, MotorOffStopsAndHoldsUntilOn) {
    host.move(1, 100000, fixed(8), fixed(1));
    tx390sim_advance_ms(100);
    host.command0(66);
    EXPECT_FALSE(tx390sim_in_motion(1));
    EXPECT_FALSE(tx390sim_motor_on(1));
    // 0x0400 is the in-motion bit and 0x0100 the motor-on bit.
    EXPECT_EQ(status(1) & 0x0500, 0) << "neither in motion nor motor on";
    const std::int32_t where = tx390sim_actual_position(1);
    // Switching off brings the commanded position to the actual one and so drops the servo lag.
    // Without that the axis would jump forward when the motor comes back on.
    EXPECT_EQ(tx390sim_commanded_position(1), where);

    host.command0(26);  // an update moves nothing while the motor is off
    tx390sim_advance_ms(500);
    EXPECT_EQ(tx390sim_actual_position(1), where);
    EXPECT_FALSE(tx390sim_in_motion(1));

    host.command0(67);
    EXPECT_TRUE(tx390sim_motor_on(1));
    EXPECT_EQ(status(1) & 0x0100, 0x0100);
    tx390sim_advance_ms(100);
    EXPECT_EQ(tx390sim_actual_position(1), where) << "motor on holds the position";
    // The target, velocity and acceleration were kept while the motor was off, so one update is
    // enough to finish the move.
    host.command0(26);
    run_until([] { return !tx390sim_in_motion(1); }, 100000);
    EXPECT_EQ(tx390sim_commanded_position(1), 100000);
}

TEST_F(Motion, RedefiningThePositionMovesNothing) {
    struct Case {
        const char* what;
        bool define_home;
        std::int32_t value;
    };
    for (const Case& c :
         {Case{"77 sets the position", false, -250}, Case{"63 zeroes it", true, 0}}) {
        SCOPED_TRACE(c.what);
        // The reference at 4000 lies on the way to 5000, so the move leaves its level on and one
        // capture recorded.
        ASSERT_EQ(tx390sim_configure("mode=fast;ref1=4000"), 0);
        host.move(1, 5000, fixed(8), fixed(1));
        tx390sim_advance_ms(2000);
        const std::int32_t error = host.read_signed(96);
        const std::uint8_t ref_before = host.status() & 1;
        ASSERT_EQ(ref_before, 1);
        host.select(1);
        if (c.define_home)
            host.command0(63);
        else
            host.command2(77, c.value);
        EXPECT_EQ(host.read_long(55), c.value);
        EXPECT_EQ(host.read_signed(96), error) << "commanded shifted with it";
        EXPECT_EQ(host.read_long(29), host.read_long(74)) << "the target shifted too";
        // The reference has to shift with the position. Going from 5000 to -250 moves the count by
        // -5250 and the switch to about -1250; left at 4000, it would read as not reached.
        EXPECT_EQ(host.status() & 1, ref_before) << "the reference switch did not move";
        // If the buffered target had stayed at 5000, this update would start a move.
        host.command0(26);
        tx390sim_advance_ms(1000);
        EXPECT_EQ(host.read_long(55), c.value) << "an update afterwards moves nothing";
        EXPECT_EQ(host.read_word(49) & 0x0008, 0x0008) << "one capture, on the way out";
    }
}

TEST_F(Motion, ReferenceEdgeIsCapturedOncePerArming) {
    ASSERT_EQ(tx390sim_configure("mode=fast;ref1=1000"), 0);
    auto go = [&](std::int32_t target) {
        // At one count per tick the full 5000 counts take about 2000 ms, so the wait below covers
        // them with time to settle.
        host.move(1, target, fixed(1), fixed(1));
        tx390sim_advance_ms(5000);
        // A failed ASSERT returns from the lambda only, and the test goes on.
        ASSERT_EQ(tx390sim_commanded_position(1), target);
    };
    EXPECT_EQ(host.status() & 1, 0);
    go(5000);
    EXPECT_EQ(host.status() & 1, 1) << "level follows actual >= reference";
    EXPECT_EQ(status(1) & 0x0008, 0x0008);
    const std::int32_t first = host.read_long(54);  // re-arms
    EXPECT_GE(first, 1000);
    // The axis covers 2.5 counts per millisecond, so the capture may lie up to 3 counts past the
    // edge.
    EXPECT_LE(first, 1003);

    // 51 clears the event bit but does not arm the capture again. Reading 54 does that, as the
    // last part of this test relies on.
    host.command0(51);
    EXPECT_EQ(status(1) & 0x0008, 0);
    go(0);  // falling edge, armed: captured
    EXPECT_EQ(status(1) & 0x0008, 0x0008);
    const std::int32_t second = host.read_long(54);
    EXPECT_GE(second, 997);
    // On the way down the level falls at the first position below 1000, so the capture is at most
    // 999.
    EXPECT_LE(second, 999);

    host.command0(51);
    go(5000);
    host.command0(51);
    go(0);  // the capture of the way out was never read: this edge is not taken
    EXPECT_EQ(status(1) & 0x0008, 0);
    // An edge taken on the way down would have stored a value below 1000.
    EXPECT_GE(host.read_long(54), 1000) << "54 still holds the earlier capture";
}

TEST_F(Motion, LimitSwitchStopsTheAxisShort) {
    struct Case {
        const char* what;
        const char* scenario;
        std::int32_t limit, target;
        std::uint16_t event, input;
    };
    const Case cases[] = {
        {"positive", "mode=fast;limp1=2000", 2000, 5000, 0x0020, 0x01},
        {"negative", "mode=fast;limn1=-2000", -2000, -5000, 0x0040, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(tx390sim_configure(c.scenario), 0);
        // Each axis has two bits in this word, so four axes without a hit read 0xFF. A hit pulls
        // its bit low: bit 0 for axis 1 positive, bit 1 for negative.
        EXPECT_EQ(host.read_word(103), 0xFF) << "no switch hit: all inputs high";
        host.move(1, c.target, fixed(1), fixed(1));
        run_until([] { return !tx390sim_in_motion(1); }, 100000);
        const std::int32_t actual = tx390sim_actual_position(1);
        // One millisecond of travel is 2.5 counts, which is the overshoot allowed.
        EXPECT_LE(std::abs(actual - c.limit), 3) << "stopped at the switch";
        EXPECT_EQ(tx390sim_commanded_position(1), actual);
        EXPECT_EQ(status(1) & 0x0060, c.event);
        EXPECT_EQ(host.read_word(103), 0xFF & ~c.input);
        // A commanded position that differs from the buffered target is how a caller tells a stop
        // at the switch from an arrival.
        EXPECT_NE(host.read_long(29), host.read_long(74));

        host.command0(51);
        EXPECT_EQ(status(1) & 0x0060, 0);
        host.move(1, 0, fixed(1), fixed(1));  // away from the switch: allowed
        run_until([] { return !tx390sim_in_motion(1); }, 100000);
        EXPECT_EQ(tx390sim_commanded_position(1), 0);
        EXPECT_EQ(host.read_word(103), 0xFF);
        EXPECT_EQ(status(1) & 0x0060, 0);
    }
}

TEST_F(Motion, LimitConfigurationAndSensing) {
    // 0xFC clears bits 0 and 1, the two switches of axis 1. Its inputs are high, which counts as
    // hit for a normally-open switch, while axis 2 keeps its bits and runs.
    host.command1(102, 0xFC);  // axis 1 declares normally-open switches: both read as hit
    EXPECT_EQ(status(1) & 0x0060, 0x0060);
    host.move(1, 1000, fixed(1), fixed(1));
    host.move(2, 1000, fixed(1), fixed(1));
    tx390sim_advance_ms(2000);
    EXPECT_LE(std::abs(tx390sim_actual_position(1)), 2) << "axis 1 refuses to move";
    EXPECT_EQ(tx390sim_commanded_position(2), 1000);

    host.select(1);
    host.command0(113);  // ignore the switches
    host.command0(51);
    host.move(1, 1000, fixed(1), fixed(1));
    tx390sim_advance_ms(2000);
    EXPECT_EQ(tx390sim_commanded_position(1), 1000);
    EXPECT_EQ(status(1) & 0x0060, 0);
    // With 102 still at 0xFC, switching the sensing back on reports both limits at once, without a
    // move. They are gone after 102 is set to 0xFF and 51 is sent.
    host.command0(112);
    EXPECT_EQ(status(1) & 0x0060, 0x0060);
    host.command1(102, 0xFF);
    host.command0(51);
    EXPECT_EQ(status(1) & 0x0060, 0);
}

TEST_F(Motion, EngagedBrakeHoldsItsAxis) {
    struct Case {
        std::uint8_t latch;
        int held, free;
    };
    // A clear bit engages a brake: 0x80 has bit 6 clear and holds axis 1, 0x40 has bit 7 clear and
    // holds axis 2.
    for (const Case& c : {Case{0x80, 1, 2}, Case{0x40, 2, 1}}) {
        SCOPED_TRACE(c.held);
        ASSERT_EQ(tx390sim_configure("mode=fast"), 0);
        host.out_digital(c.latch);
        host.load_move(1, 1000, fixed(4), fixed(1));
        host.load_move(2, 1000, fixed(4), fixed(1));
        host.command1(91, 3);
        tx390sim_advance_ms(1000);
        EXPECT_EQ(tx390sim_actual_position(c.held), 0);
        EXPECT_EQ(tx390sim_commanded_position(c.held), 1000) << "the chip's trajectory ran";
        host.select(c.held);
        // The trajectory has reached 1000 while the axis stands at 0, so the whole distance
        // appears as servo error.
        EXPECT_EQ(host.read_signed(96), 1000);
        EXPECT_LE(std::abs(tx390sim_actual_position(c.free) - 1000), 1);

        // Both bits set release both axes, and the servo then works off the error without a new
        // update.
        host.out_digital(0xC0);
        tx390sim_advance_ms(100);
        EXPECT_LE(std::abs(tx390sim_actual_position(c.held) - 1000), 1) << "catches up";
    }
}

TEST_F(Motion, OneCountErrorAtRestIsLeftAlone) {
    struct Case {
        std::int32_t target, settled_error;
    };
    // Held by the brake while the trajectory runs, then released: the servo closes the error
    // down to one count and leaves that (stiction).
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{-1, -1}, Case{7, 1}}) {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(tx390sim_configure("mode=fast"), 0);
        host.out_digital(0x80);
        host.move(1, c.target, fixed(1), fixed(1));
        tx390sim_advance_ms(100);
        host.out_digital(0xC0);
        tx390sim_advance_ms(100);
        host.select(1);
        // The error is commanded minus actual: target 7 settles at 6, while targets 1 and -1 start
        // within one count and the axis stays at 0.
        EXPECT_EQ(host.read_signed(96), c.settled_error);
        EXPECT_EQ(host.read_long(29), c.target);
    }
}

// The exchanges a driver makes, at chip level: axis defaults, a move awaited the way WaitStop
// awaits it, and the edge search in both directions.
TEST_F(Motion, DriverLikeSequences) {
    ASSERT_EQ(tx390sim_configure("mode=fast;ref1=30000;limn1=-20000"), 0);
    host.select(1);
    host.command0(51);
    host.command1(37, 60);
    host.command2(17, 120000);
    host.command2(18, 5000);
    host.command0(68);
    host.command0(26);
    host.command0(51);

    host.command2(16, 10000);
    host.command0(51);
    host.command0(26);
    const std::uint32_t m0 = tx390sim_now_ms();
    int result = 0;
    while (result == 0) {
        for (int i = 0; i < 26; ++i) tx390sim_ticks_ms();  // a 25 ms pause
        // The order matters. On arrival both conditions hold and the second replaces 1 with 2, so
        // 1 is left only for a stop short of the target.
        if ((host.read_word(49) & 0x0400) == 0) result = 1;
        if (host.read_long(29) == host.read_long(74)) result = 2;
    }
    EXPECT_EQ(result, 2);
    // 24 ticks of ramp and about 5461 at full speed make some 2194 ms.
    const double predicted = trapezoid_ms(120000, 5000, 10000);
    EXPECT_GE(tx390sim_now_ms() - m0, predicted);
    // Polls are 26 ms apart, and one more millisecond covers the rounding of the arrival time.
    EXPECT_LT(tx390sim_now_ms() - m0, predicted + 27) << "found at the first poll after arrival";

    // Edge search: far target, read 54 (arms), clear events, poll the status every 6 ms.
    auto search = [&](std::int32_t far) {
        host.command2(17, fixed(4));
        host.command2(16, far);
        host.command0(51);
        host.command0(26);
        host.read_long(54);
        // Clears the events of earlier moves just before polling. A capture bit left over would
        // end the loop at its first poll.
        host.command0(51);
        std::uint16_t s = 0;
        // 0x0068 joins the capture bit 0x0008 with the limit bits 0x0020 and 0x0040. The count of
        // polls bounds the loop, so a missing event fails the test instead of hanging it.
        for (int polls = 0; polls < 100000 && (s & 0x0068) == 0; ++polls) {
            for (int i = 0; i < 7; ++i) tx390sim_ticks_ms();
            host.select(1);
            s = host.read_word(49);
        }
        return s;
    };
    std::uint16_t s = search(90000000);
    ASSERT_EQ(s & 0x0068, 0x0008) << "reference found";
    const std::int32_t edge = host.read_long(54);
    EXPECT_GE(edge, 30000);
    // At 4 counts per tick the axis covers 10 counts in a millisecond, so the allowance is wider
    // than in the slower capture test.
    EXPECT_LE(edge, 30000 + 12);
    host.command2(16, edge);  // back to the edge
    host.command0(51);
    host.command0(26);
    // The axis is sent to rest on the high side of the reference, so the next search has a falling
    // edge to cross.
    tx390sim_advance_ms(5000);
    EXPECT_EQ(tx390sim_commanded_position(1), edge);

    s = search(-90000000);  // passes the reference on the way: the falling edge is seen first
    ASSERT_EQ(s & 0x0068, 0x0008);
    EXPECT_LE(host.read_long(54), 29999);
    s = search(-90000000);  // nothing more on this side until the switch
    // The limit bit must come alone. No reference edge lies between here and -20000, so a capture
    // bit would be a false one.
    EXPECT_EQ(s & 0x0068, 0x0040) << "negative limit hit";
    EXPECT_FALSE(tx390sim_in_motion(1));
    EXPECT_LE(std::abs(tx390sim_actual_position(1) + 20000), 12);
}

TEST_F(Motion, ZeroVelocityOrAccelerationCannotHang) {
    host.move(1, 1000, 0, fixed(1));
    EXPECT_FALSE(tx390sim_in_motion(1)) << "no speed: nothing to run";
    host.move(2, 1000, fixed(1), 0);
    EXPECT_FALSE(tx390sim_in_motion(2));
    // Time runs on to show that neither axis starts later.
    tx390sim_advance_ms(1000);
    EXPECT_EQ(tx390sim_commanded_position(1), 0);
    EXPECT_EQ(tx390sim_commanded_position(2), 0);
}

TEST_F(Motion, PositionsWrapAt32Bits) {
    host.select(1);
    host.command2(77, INT32_MAX - 10);
    host.move(1, INT32_MIN + 10, fixed(1), fixed(1));  // 21 counts forward, through the wrap
    // The distance must be taken modulo 2^32: 10 counts to INT32_MAX, one over the wrap and 10
    // more. Taken as a plain difference it would be over four thousand million counts the other
    // way, far beyond what 2500 ticks at one count each can cover.
    tx390sim_advance_ms(1000);
    EXPECT_EQ(host.read_long(29), INT32_MIN + 10);
    EXPECT_EQ(host.read_long(74), INT32_MIN + 10);
}

}  // namespace
