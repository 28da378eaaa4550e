// The newest generation's WaitStop: it polls the motion test and the two positions every 25 ms
// while it pumps messages, and Escape or the cancel request ends it with 3.
#include <csignal>
#include <cstdint>
#include <deque>

#include "library_fixture.h"
#include "platform/platform.h"
#include "tx390/axdrv_ext.h"
#include "wait_stop_poll.h"

namespace tx390::test {
namespace {

constexpr int32_t kMovingStatus = kBit10;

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
        wait_stop_poll(s, 1, c.status, c.compared, 500);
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
    wait_stop_poll(s, 2, kMovingStatus, 10, 500);
    wait_stop_poll(s, 2, kMovingStatus, 300, 500);
    wait_stop_poll(s, 2, 0, 500, 500);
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
    wait_stop_poll(s, 2, kMovingStatus, 5, 7);
    wait_stop_poll(s, 2, 0, 7, 7);
    bus.expect(s);
    EXPECT_EQ(WaitStop(2), 2);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);

    // The reads of a poll find the chip busy: 0 and 0 would agree, but prove nothing.
    Script reads;
    reads.select(1).read(49, kMovingStatus).not_ready(kReadyPollLimit);
    wait_stop_poll(reads, 1, 0, 3, 3);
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
    wait_stop_poll(s, 1, 0, 5, 5);
    wait_stop_poll(s, 2, kMovingStatus, 4, 5);
    wait_stop_poll(s, 2, 0, 5, 5);
    wait_stop_poll(s, 3, 0, 4, 5);  // stopped short
    bus.expect(s);
    EXPECT_EQ(WaitStop(0), 1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.escape_queries(), 3 + 4);  // one dropped per axis, one per poll
}

TEST_F(WaitStopTest, EscapePressedAndReleasedEndsOnlyTheAxisBeingPolled) {
    lib().InstalledAxes = 2;
    Script s;
    wait_stop_poll(s, 1, kMovingStatus, 1, 5);
    wait_stop_poll(s, 1, kMovingStatus, 2, 5);  // Escape seen here
    wait_stop_poll(s, 2, kMovingStatus, 1, 5);
    wait_stop_poll(s, 2, 0, 5, 5);
    bus.expect(s);
    bus.escape_answers({0, 0, 1, 0, 0, 0});
    EXPECT_EQ(WaitStop(0), 2);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopTest, EscapeHeldEndsEveryAxisAtItsFirstPoll) {
    lib().InstalledAxes = 3;
    Script s;
    for (int axis = 1; axis <= 3; ++axis) wait_stop_poll(s, axis, kMovingStatus, 1, 5);
    bus.expect(s);
    bus.escape_answers(std::deque<int>(6, 1));
    EXPECT_EQ(WaitStop(0), 3);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopTest, EscapePressedBeforeTheWaitDoesNotCount) {
    Script s;
    wait_stop_poll(s, 1, kMovingStatus, 1, 5);
    wait_stop_poll(s, 1, kMovingStatus, 5, 5);
    bus.expect(s);
    bus.escape_answers({1, 0, 0});
    EXPECT_EQ(WaitStop(1), 2);
    EXPECT_TRUE(bus.finished());
}

// The cancel request of axdrv_ext.h, raised while WaitStop pumps messages: from a signal
// handler on Linux, and on Windows (no signals) as another thread's call would raise it.
ScriptedBus* g_cancel_bus = nullptr;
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
        g_cancel_bus = &bus;
        // A message pump that raises the request once the wait has made the given number of
        // Escape queries.
        bus.pump_hook = [] {
            if (g_raise_after_queries > 0 &&
                g_cancel_bus->escape_queries() == g_raise_after_queries) {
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
    wait_stop_poll(s, 1, kMovingStatus, 1, 5);
    wait_stop_poll(s, 1, kMovingStatus, 2, 5);
    bus.expect(s);
    g_raise_after_queries = 2;  // the dropped query and the first poll's
    EXPECT_EQ(WaitStop(1), 3);
    EXPECT_TRUE(bus.finished());
}

TEST_F(CancelTest, RequestRaisedBeforeTheWaitIsDroppedLikeAnEarlierPress) {
    Script s;
    wait_stop_poll(s, 1, kMovingStatus, 1, 5);
    wait_stop_poll(s, 1, 0, 5, 5);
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
    wait_stop_poll(s, 1, kMovingStatus, 1, 5);  // cancelled here
    bus.expect(s);
    g_raise_after_queries = 1;
    EXPECT_EQ(WaitStop(0), 3);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
