// axdrv_b's WaitStop: it knows no Escape, so a wait ends only at rest or at the target; each
// poll runs the motion test, which answers by bit 10 clear.
#include <cstdint>
#include <deque>

#include "library_fixture.h"
#include "platform/platform.h"
#include "wait_stop_poll.h"

namespace tx390::test {
namespace {

// delay_pump (25): the start reading of the clock and one per pass until more than 25 ms passed.
constexpr uint32_t kTicksPerPoll = 27;

class WaitStopB : public LibraryTest {};

TEST_F(WaitStopB, ResultTellsWhichConditionEndedTheWaitAndTheTargetWins) {
    struct Case {
        const char* what;
        int32_t status;
        int32_t compared;
        int32_t result;
    };
    // With the reverse sense, "moving answers 0" is bit 10 set.
    const Case cases[] = {
        {"at rest at its target: 2 wins over 1", kBit10, 500, 2},
        {"at rest short of its target", kBit10, 499, 1},
        {"still moving but at its target", 0, 500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lib().CurrentAxis = kNoAxis;
        Script s;
        wait_stop_poll(s, 1, c.status, c.compared, 500);
        bus.expect(s);
        EXPECT_EQ(WaitStop(1), c.result);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(WaitStopB, PollsEvery25msPumpingMessagesAndNeverLooksAtEscape) {
    Script s;
    wait_stop_poll(s, 2, 0, 10, 500);
    wait_stop_poll(s, 2, 0, 300, 500);
    wait_stop_poll(s, 2, kBit10, 499, 500);
    bus.expect(s);
    // Escape held down through the whole wait, and the application's cancel request raised.
    bus.escape_answers(std::deque<int>(10, 1));
    platform::raise_cancel();
    const uint32_t start = bus.now();
    EXPECT_EQ(WaitStop(2), 1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.now() - start, 3 * kTicksPerPoll);
    EXPECT_GT(bus.pumps(), 3 * 25);
    // Neither the key nor the cancel flag behind it was read.
    EXPECT_EQ(bus.escape_queries(), 0);
}

TEST_F(WaitStopB, AxisZeroWaitsForEachAxisWithAFreshFlagAndAnswersTheLast) {
    lib().InstalledAxes = 3;
    Script s;
    wait_stop_poll(s, 1, kBit10, 5, 5);  // 2
    wait_stop_poll(s, 2, 0, 4, 5);       // axis 2 starts unfinished, although axis 1 finished
    wait_stop_poll(s, 2, 0, 5, 5);       // 2
    wait_stop_poll(s, 3, kBit10, 4, 5);  // 1
    bus.expect(s);
    EXPECT_EQ(WaitStop(0), 1);
    EXPECT_TRUE(bus.finished());
}

TEST_F(WaitStopB, APollWhoseSelectFailedProvesNothing) {
    // A busy chip refuses the motion test's select of axis 2 and the cache keeps axis 1: the
    // status of axis 1 is not read in its place.
    // That poll proves nothing, though its reads agree: the wait polls again.
    lib().CurrentAxis = 1;
    Script s = Script().not_ready(kReadyPollLimit).select(2).read(29, 7).read(74, 7);
    wait_stop_poll(s, 2, kBit10, 7, 7);
    bus.expect(s);
    EXPECT_EQ(WaitStop(2), 2);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

TEST_F(WaitStopB, AxisAboveInstalledAxesAnswersMinus1AndSendsNothing) {
    struct Case {
        uint8_t installed;
        int32_t axis;
    };
    for (const Case c : {Case{4, 5}, Case{4, 255}, Case{4, 0x1FF}, Case{2, 3}, Case{0, 1}}) {
        SCOPED_TRACE(c.axis);
        lib().InstalledAxes = c.installed;
        bus.expect(Script());
        EXPECT_EQ(WaitStop(c.axis), -1);
        EXPECT_TRUE(bus.finished());
    }
}

}  // namespace
}  // namespace tx390::test
