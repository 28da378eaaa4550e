// axdrv_a's WaitStop: it only compares the position with the target every 5 ms, answers 2 for an
// axis above InstalledAxes, and has the ways out chosen for it (Escape or the cancel request, and
// a stalled axis) so that it cannot hang its caller.
#include <cstdint>
#include <deque>

#include "library_fixture.h"
#include "platform/platform.h"

namespace tx390::test {
namespace {

// One poll: the position and the target, no motion test and no select.
Script& poll(Script& s, int32_t compared, int32_t target) {
    return s.read(29, compared).read(74, target);
}

// delay_ms (5): the start reading of the clock and one per ms until more than 5 ms passed.
constexpr uint32_t kTicksPerPoll = 7;

// The results chosen for the routine's untold flag: a completed wait answers 1, a wait given up
// answers 0.
constexpr int32_t kCompleted = 1;
constexpr int32_t kGivenUp = 0;

class WaitStopA : public LibraryTest {};

TEST_F(WaitStopA, PollsEvery5msUntilPositionMeetsTargetAndAnswers1) {
    Script s;
    s.select(1);
    poll(s, 10, 500);
    poll(s, 300, 500);
    poll(s, 500, 500);
    bus.expect(s);
    const uint32_t start = bus.now();
    EXPECT_EQ(WaitStop(1), kCompleted);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.now() - start, 3 * kTicksPerPoll);
    EXPECT_EQ(bus.pumps(), 0);
}

TEST_F(WaitStopA, SelectsUnlessTheArgumentEqualsCurrentAxis) {
    struct Case {
        uint8_t current;
        int32_t axis;
        bool selects;
    };
    for (const Case c : {Case{2, 2, false}, Case{1, 2, true}, Case{kNoAxis, 4, true}}) {
        SCOPED_TRACE(c.axis);
        lib().CurrentAxis = c.current;
        Script s;
        if (c.selects) s.select(c.axis);
        poll(s, 5, 5);
        bus.expect(s);
        EXPECT_EQ(WaitStop(c.axis), kCompleted);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(WaitStopA, AxisZeroSelectsEveryInstalledAxisInTurn) {
    lib().InstalledAxes = 3;
    lib().CurrentAxis = 1;  // argument 0 never equals it
    Script s;
    poll(s.select(1), 5, 5);
    poll(s.select(2), 4, 5);
    poll(s, 5, 5);
    poll(s.select(3), -7, -7);
    bus.expect(s);
    EXPECT_EQ(WaitStop(0), kCompleted);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopA, AxisAboveInstalledAxesAnswers2AndSendsNothing) {
    struct Case {
        uint8_t installed;
        int32_t axis;
    };
    // With no axis installed, axis 0 has nothing to wait for and answers the same.
    for (const Case c : {Case{4, 5}, Case{4, 255}, Case{4, 0x1FF}, Case{2, 3}, Case{0, 0}}) {
        SCOPED_TRACE(c.axis);
        lib().InstalledAxes = c.installed;
        bus.expect(Script());
        EXPECT_EQ(WaitStop(c.axis), 2);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(bus.escape_queries(), 0);
    }
}

// The oldest wait looks at no key: neither Escape nor the cancel request ends it.
TEST_F(WaitStopA, EscapeAndTheCancelRequestAreIgnored) {
    lib().CurrentAxis = 1;
    Script s;
    poll(s, 50, 100);
    poll(s, 100, 100);
    bus.expect(s);
    bus.escape_answers({1, 1, 1});
    platform::raise_cancel();
    EXPECT_EQ(WaitStop(1), kCompleted);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.escape_queries(), 0);
}

// An axis that stops short of its target (at a limit switch, say) never gets there: the wait
// gives up once neither value has changed for 400 polls after the first.
TEST_F(WaitStopA, StalledAxisIsGivenUpAfter400PollsWithoutChange) {
    lib().CurrentAxis = 1;
    Script s;
    for (int i = 0; i < 401; ++i) poll(s, 4000, 5000);
    bus.expect(s);
    EXPECT_EQ(WaitStop(1), kGivenUp);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopA, AnyChangeOfPositionOrTargetStartsTheCountAgain) {
    struct Case {
        const char* what;
        int32_t compared, target;  // of the poll that changes
    };
    for (const Case c : {Case{"position moved", 4001, 5000}, Case{"new target", 4000, 6000}}) {
        SCOPED_TRACE(c.what);
        lib().CurrentAxis = 1;
        Script s;
        for (int i = 0; i < 300; ++i) poll(s, 4000, 5000);
        poll(s, c.compared, c.target);
        for (int i = 0; i < 400; ++i) poll(s, c.compared, c.target);
        bus.expect(s);
        EXPECT_EQ(WaitStop(1), kGivenUp);
        EXPECT_TRUE(bus.finished());
    }

    // A slow axis that keeps moving is waited for as long as it takes.
    Script slow;
    for (int i = 0; i < 1000; ++i) poll(slow, i / 2, 500);
    poll(slow, 500, 500);
    bus.expect(slow);
    EXPECT_EQ(WaitStop(1), kCompleted);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopA, AxisZeroAnswersTheResultOfTheLastAxis) {
    lib().InstalledAxes = 2;
    Script s;
    s.select(1);
    for (int i = 0; i < 401; ++i) poll(s, 1, 2);  // given up
    poll(s.select(2), 3, 3);                      // completed
    bus.expect(s);
    EXPECT_EQ(WaitStop(0), kCompleted);
    EXPECT_TRUE(bus.finished());

    Script reverse;
    poll(reverse.select(1), 3, 3);
    reverse.select(2);
    for (int i = 0; i < 401; ++i) poll(reverse, 1, 2);
    bus.expect(reverse);
    EXPECT_EQ(WaitStop(0), kGivenUp);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
