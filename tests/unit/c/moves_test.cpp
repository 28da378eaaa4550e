// Point-to-point moves, the motion test and WaitStop, byte by byte on the scripted bus.
#include <csignal>
#include <cstdint>
#include <deque>

#include "library_fixture.h"
#include "platform/platform.h"
#include "tx390/axdrv_ext.h"

namespace tx390::test {
namespace {

Script& load(Script& s, int32_t target) {
    return s.command(16, target).command(51, 0);
}

class Moves : public LibraryTest {};

TEST_F(Moves, SingleAxisMoveSelectsOnlyWhenTheCacheDiffersAndClosesWith26) {
    struct Case {
        uint8_t current;
        int32_t axis;
        int selected;  // 0: no select expected
    };
    const Case cases[] = {{2, 2, 0}, {kNoAxis, 2, 2}, {1, 4, 4}, {3, 0x103, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        lib().CurrentAxis = c.current;
        Script s;
        if (c.selected) s.select(c.selected);
        load(s, 5000).command(26, 0);
        bus.expect(s);
        MoveA(c.axis, 5000);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Moves, AllAxesMoveSelectsEveryInstalledAxisAndClosesWithMask15) {
    // Six axes cannot come from the load-time count (capped at four); forced here, every
    // installed axis is still loaded and the mask stays 15.
    for (const uint8_t installed : {0, 2, 4, 6}) {
        SCOPED_TRACE(int(installed));
        reset_state();
        lib().InstalledAxes = installed;
        lib().CurrentAxis = 1;  // selected all the same
        Script s;
        for (int i = 1; i <= installed; ++i) load(s.select(i), 1000);
        s.command(91, 15);
        bus.expect(s);
        MoveA(0, 1000);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Moves, UninstalledAxisUpToFourSendsNothingAndLeaves51) {
    // The select of axis 3 is refused; the load must not land on axis 1, which the chip still
    // has selected.
    lib().InstalledAxes = 2;
    lib().CurrentAxis = 1;
    bus.expect(Script());
    MoveA(3, 5000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
    EXPECT_EQ(get_ErrorStatus(), 51);
}

TEST_F(Moves, AxisAboveFourSendsNothing) {
    for (const int32_t axis : {5, 8, 255, 0x1FF}) {
        SCOPED_TRACE(axis);
        bus.expect(Script());
        MoveA(axis, 1);
        MoveR(axis, 1);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Moves, RelativeMoveAddsToTheTargetNotTheActualPosition) {
    Script s;
    s.select(1).read(74, 5000);
    load(s, 5100).command(26, 0);
    s.read(74, 5100);  // the first move's target, reached or not
    load(s, 5200).command(26, 0);
    // Targets wrap in 32 bits.
    s.read(74, INT32_MAX);
    load(s, INT32_MIN).command(26, 0);
    bus.expect(s);
    MoveR(1, 100);
    MoveR(1, 100);
    MoveR(1, 1);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Moves, AllAxesRelativeMoveMovesEachAxisFromItsOwnTarget) {
    lib().InstalledAxes = 3;
    Script s;
    const int32_t targets[] = {10, -20, 30};
    for (int i = 1; i <= 3; ++i) load(s.select(i).read(74, targets[i - 1]), targets[i - 1] + 7);
    s.command(91, 15);
    bus.expect(s);
    MoveR(0, 7);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Moves, FixedAxisMovesSelectAxis1WhenNeededTheOthersAlwaysAndCloseWithTheirMask) {
    lib().CurrentAxis = 1;
    Script s;
    load(s, 10);
    load(s.select(2), 20).command(91, 3);
    bus.expect(s);
    MoveA_12(10, 20);
    EXPECT_TRUE(bus.finished());

    // Axis 2 is selected now: axis 1 needs its select; axis 2 is selected again regardless.
    s = Script();
    load(s.select(1), 1);
    load(s.select(2), 2);
    load(s.select(3), 3).command(91, 7);
    bus.expect(s);
    MoveA_123(1, 2, 3);
    EXPECT_TRUE(bus.finished());

    s = Script();
    load(s.select(1).read(74, 100), 105);
    load(s.select(2).read(74, 200), 194).command(91, 3);
    bus.expect(s);
    MoveR_12(5, -6);
    EXPECT_TRUE(bus.finished());

    s = Script();
    load(s.select(1).read(74, 100), 101);
    load(s.select(2).read(74, 200), 202);
    load(s.select(3).read(74, 300), 303).command(91, 7);
    bus.expect(s);
    MoveR_123(1, 2, 3);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Moves, FixedAxisMovesSelectTheLaterAxesEvenWhenTheCacheNamesThem) {
    // A busy chip refuses the select of axis 1 (code 50) and the cache keeps naming axis 2:
    // axis 1's load is not sent (it would land on axis 2), and axis 2 is selected all the same.
    lib().CurrentAxis = 2;
    Script s;
    s.not_ready(kReadyPollLimit);
    load(s.select(2), 20).command(91, 3);
    bus.expect(s);
    MoveA_12(10, 20);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 50);
}

TEST_F(Moves, FixedAxisMovesSendNothingForAxesThatAreNotInstalled) {
    // With one axis installed the selects of axes 2 and 3 are refused: their loads and the
    // closing, which would reach axis 1, are not sent.
    lib().InstalledAxes = 1;
    Script s;
    load(s.select(1), 1);
    bus.expect(s);
    MoveA_123(1, 2, 3);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
    EXPECT_EQ(get_ErrorStatus(), 51);
}

TEST_F(Moves, MovingSelectsAlwaysAndAnswersBit10) {
    struct Case {
        int32_t status;
        int32_t answer;
    };
    for (const Case c : {Case{0x0400, 1}, Case{0xFBFF, 0}, Case{0xFFFF, 1}, Case{0x0000, 0}}) {
        SCOPED_TRACE(c.status);
        lib().CurrentAxis = 3;
        bus.expect(Script().select(3).read(49, c.status));
        EXPECT_EQ(moving(3), c.answer);
        EXPECT_TRUE(bus.finished());
    }
}

// One poll of WaitStop: the motion test (which selects), then the two reads.
Script& poll(Script& s, int axis, int32_t status, int32_t compared, int32_t target) {
    return s.select(axis).read(49, status).read(29, compared).read(74, target);
}

constexpr int32_t kMovingStatus = 0x0400;

class WaitStopTest : public LibraryTest {};

TEST_F(WaitStopTest, ResultTellsWhichConditionEndedTheWait) {
    struct Case {
        const char* what;
        int32_t status;
        int32_t compared;
        std::deque<int> escape;  // the first answer is the one dropped at the start
        int32_t result;
    };
    const Case cases[] = {
        {"at rest at its target: the later condition wins", 0, 500, {}, 2},
        {"stopped short of its target", 0, 499, {}, 1},
        {"still moving but at its target", kMovingStatus, 500, {}, 2},
        {"Escape wins over both", 0, 500, {0, 1}, 3},
        {"Escape while moving", kMovingStatus, 499, {0, 1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lib().CurrentAxis = kNoAxis;
        Script s;
        poll(s, 1, c.status, c.compared, 500);
        bus.expect(s);
        bus.escape_answers(c.escape);
        const int queries = bus.escape_queries();
        EXPECT_EQ(WaitStop(1), c.result);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(bus.escape_queries() - queries, 2);
    }
}

TEST_F(WaitStopTest, PollsEvery25MsWhilePumpingMessagesUntilAConditionHolds) {
    Script s;
    poll(s, 2, kMovingStatus, 10, 500);
    poll(s, 2, kMovingStatus, 300, 500);
    poll(s, 2, 0, 500, 500);
    bus.expect(s);
    const uint32_t start = bus.now();
    EXPECT_EQ(WaitStop(2), 2);
    EXPECT_TRUE(bus.finished());
    EXPECT_GT(bus.now() - start, 3u * 25u);
    EXPECT_GE(bus.pumps(), 3 * 25);
}

TEST_F(WaitStopTest, APollTheChipDidNotAnswerProvesNothingAndTheWaitGoesOn) {
    // The motion test's select fails (chip busy) and leaves the cache at axis 1, so the wait
    // selects axis 2 itself before its reads; that poll is not taken as "stopped short", nor
    // as "at target" should its reads agree, and it leaves no code once the wait has ended.
    lib().CurrentAxis = 1;
    Script s;
    s.not_ready(kReadyPollLimit);  // moving (2): select refused by a busy chip, no status read
    s.select(2).read(29, 7).read(74, 7);
    poll(s, 2, kMovingStatus, 5, 7);
    poll(s, 2, 0, 7, 7);
    bus.expect(s);
    EXPECT_EQ(WaitStop(2), 2);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);

    // The reads of a poll find the chip busy: 0 and 0 would agree, but prove nothing.
    Script reads;
    reads.select(1).read(49, kMovingStatus).not_ready(kReadyPollLimit);
    poll(reads, 1, 0, 3, 3);
    bus.expect(reads);
    EXPECT_EQ(WaitStop(1), 2);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopTest, AxisAboveInstalledAxesAnswersMinus1AndSendsNothing) {
    for (const uint8_t installed : {4, 2}) {
        for (const int32_t axis : {installed + 1, 255, 0x1FF}) {
            SCOPED_TRACE(axis);
            reset_state();
            lib().InstalledAxes = installed;
            bus.expect(Script());
            EXPECT_EQ(WaitStop(axis), -1);
            EXPECT_TRUE(bus.finished());
        }
    }
}

TEST_F(WaitStopTest, NoInstalledAxisLeavesNothingToWaitForAndAnswersMinus1) {
    lib().InstalledAxes = 0;
    bus.expect(Script());
    EXPECT_EQ(WaitStop(0), -1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.escape_queries(), 0);
}

TEST_F(WaitStopTest, AxisZeroWaitsForEachInstalledAxisAndAnswersTheLast) {
    lib().InstalledAxes = 3;
    Script s;
    poll(s, 1, 0, 5, 5);
    poll(s, 2, kMovingStatus, 4, 5);
    poll(s, 2, 0, 5, 5);
    poll(s, 3, 0, 4, 5);  // stopped short
    bus.expect(s);
    EXPECT_EQ(WaitStop(0), 1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.escape_queries(), 3 + 4);  // one dropped per axis, one per poll
}

TEST_F(WaitStopTest, EscapePressedAndReleasedEndsOnlyTheAxisBeingPolled) {
    lib().InstalledAxes = 2;
    Script s;
    poll(s, 1, kMovingStatus, 1, 5);
    poll(s, 1, kMovingStatus, 2, 5);  // Escape seen here
    poll(s, 2, kMovingStatus, 1, 5);
    poll(s, 2, 0, 5, 5);
    bus.expect(s);
    bus.escape_answers({0, 0, 1, 0, 0, 0});
    EXPECT_EQ(WaitStop(0), 2);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopTest, EscapeHeldEndsEveryAxisAtItsFirstPoll) {
    lib().InstalledAxes = 3;
    Script s;
    for (int axis = 1; axis <= 3; ++axis) poll(s, axis, kMovingStatus, 1, 5);
    bus.expect(s);
    bus.escape_answers(std::deque<int>(6, 1));
    EXPECT_EQ(WaitStop(0), 3);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopTest, EscapePressedBeforeTheWaitDoesNotCount) {
    Script s;
    poll(s, 1, kMovingStatus, 1, 5);
    poll(s, 1, kMovingStatus, 5, 5);
    bus.expect(s);
    bus.escape_answers({1, 0, 0});
    EXPECT_EQ(WaitStop(1), 2);
    EXPECT_TRUE(bus.finished());
}

// The cancel request of axdrv_ext.h, raised while WaitStop pumps messages: from a signal
// handler on Linux, and on Windows (no signals) as another thread's call would raise it.
ScriptedBus* g_bus = nullptr;
int g_raise_after_queries = 0;

#ifdef _WIN32
class CancelRaiser {
  public:
    static void raise() { axdrv_cancel(); }
};
#else
void cancel_on_signal(int) {
    axdrv_cancel();
}

class CancelRaiser {
  public:
    CancelRaiser() {
        struct sigaction action {};
        action.sa_handler = cancel_on_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous_);
    }
    ~CancelRaiser() { sigaction(SIGUSR1, &previous_, nullptr); }
    static void raise() { std::raise(SIGUSR1); }

  private:
    struct sigaction previous_ {};
};
#endif

class CancelTest : public LibraryTest {
  protected:
    CancelTest() {
        g_bus = &bus;
        // A message pump that raises the request once the wait has made the given number of
        // Escape queries.
        bus.pump_hook = [] {
            if (g_raise_after_queries > 0 && g_bus->escape_queries() == g_raise_after_queries) {
                g_raise_after_queries = 0;
                CancelRaiser::raise();
            }
        };
    }
    ~CancelTest() override { g_raise_after_queries = 0; }

    CancelRaiser raiser_;
};

TEST_F(CancelTest, RequestDuringTheWaitEndsItWith3LikeEscape) {
    Script s;
    poll(s, 1, kMovingStatus, 1, 5);
    poll(s, 1, kMovingStatus, 2, 5);
    bus.expect(s);
    g_raise_after_queries = 2;  // the dropped query and the first poll's
    EXPECT_EQ(WaitStop(1), 3);
    EXPECT_TRUE(bus.finished());
}

TEST_F(CancelTest, RequestRaisedBeforeTheWaitIsDroppedLikeAnEarlierPress) {
    Script s;
    poll(s, 1, kMovingStatus, 1, 5);
    poll(s, 1, 0, 5, 5);
    bus.expect(s);
    axdrv_cancel();
    EXPECT_EQ(WaitStop(1), 2);
    EXPECT_TRUE(bus.finished());
}

TEST_F(CancelTest, OneRequestEndsTheWaitOfEveryAxis) {
    // Unlike an Escape press, which ends only the axis being polled, one request ends the whole
    // call: axis 2 is not waited for.
    lib().InstalledAxes = 2;
    Script s;
    poll(s, 1, kMovingStatus, 1, 5);  // cancelled here
    bus.expect(s);
    g_raise_after_queries = 1;
    EXPECT_EQ(WaitStop(0), 3);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
