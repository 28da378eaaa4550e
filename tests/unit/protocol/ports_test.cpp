// Port access, the two waits and the ready handshake.
#include "port/ports.h"

#include "library_fixture.h"

namespace tx390::test {
namespace {

class Ports : public LibraryTest {};

TEST_F(Ports, DelayEndsAtTheFirstTickReadingMoreThanNmsAfterTheStart) {
    struct Case {
        // Signed on purpose: a negative n is already exceeded at the first pass, where 1 ms has
        // elapsed, so -100 costs two readings just like 0.
        int32_t n;
        uint32_t tick_reads;
    };
    // The virtual clock advances 1 ms per reading: the start reading, then one per pass.
    for (const Case c : {Case{-1, 2}, Case{0, 2}, Case{5, 7}, Case{-100, 2}}) {
        SCOPED_TRACE(c.n);
        const uint32_t before = bus.now();
        delay_ms(c.n);
        EXPECT_EQ(bus.now() - before, c.tick_reads);
    }
}

TEST_F(Ports, DelayMeasuresAcrossTheWrapOfTheTickCounter) {
    bus.set_now(0xFFFFFFFDu);
    delay_ms(10);
    // Twelve readings: the start and eleven passes, the last finding 11 ms elapsed, which is more
    // than 10. The counter ends at 9, so elapsed time has to come from an unsigned difference, not
    // from comparing against an end tick.
    EXPECT_EQ(bus.now(), 0xFFFFFFFDu + 12u);
}

TEST_F(Ports, DelayPumpLooksIntoTheMessageQueueOnEveryPass) {
    const uint32_t before = bus.now();
    delay_pump(3);
    // The start reading is no pass, so it is taken off: 5 readings leave 4 passes, at 1, 2, 3 and
    // 4 ms.
    const int passes = static_cast<int>(bus.now() - before) - 1;
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(bus.pumps(), kGeneration == Generation::A ? 0 : passes);
    delay_pump(-1);  // runs its pass once even for a negative time
    EXPECT_EQ(bus.pumps(), kGeneration == Generation::A ? 0 : passes + 1);
}

TEST_F(Ports, OnARealTimeClockADelaySleepsOnceUntilItsEnd) {
    bus.run_clock_in_real_time();
    bus.set_now(0xFFFFFFFDu);  // across the wrap
    delay_ms(10);
    // Readings do not advance this clock, so the delay must sleep to the first tick that satisfies
    // "more than 10", which is start + 11.
    EXPECT_EQ(bus.sleeps(), std::vector<uint32_t>{0xFFFFFFFDu + 11u});
    EXPECT_EQ(bus.now(), 0xFFFFFFFDu + 11u);
    delay_ms(-1);  // over at the first reading
    EXPECT_EQ(bus.sleeps().size(), 1u);
}

TEST_F(Ports, OnARealTimeClockAPumpedDelaySleepsOneTickAtATime) {
    bus.run_clock_in_real_time();
    const uint32_t t0 = bus.now();
    delay_pump(3);
    const std::vector<uint32_t> each_ms{t0 + 1, t0 + 2, t0 + 3, t0 + 4};
    const std::vector<uint32_t> at_the_end{t0 + 4};
    EXPECT_EQ(bus.sleeps(), kGeneration == Generation::A ? at_the_end : each_ms);
    // Five pumps but four sleeps: the pass at 0 ms elapsed pumps too, before the first sleep.
    EXPECT_EQ(bus.pumps(), kGeneration == Generation::A ? 0 : 5);
}

TEST_F(Ports, OnARealTimeClockACancelEndsThePauseWithinTheTick) {
    bus.run_clock_in_real_time();
    const uint32_t t0 = bus.now();
    bus.tick_hook = [&] {
        if (bus.now() == t0 + 2) platform::raise_cancel();
    };
    // Must exist before the request is raised at t0 + 2; the fresh watch of the second pause does
    // not count that earlier request, so that pause runs its full 3 ticks.
    const CancelWatch cancel;
    EXPECT_TRUE(cancellable_pause_pump(1000, cancel));
    EXPECT_EQ(bus.sleeps(), (std::vector<uint32_t>{t0 + 1, t0 + 2, t0 + 3}));
    EXPECT_EQ(bus.now(), t0 + 3);
    EXPECT_FALSE(cancellable_pause_pump(2, CancelWatch{}));
    EXPECT_EQ(bus.now(), t0 + 6);
}

TEST_F(Ports, ReadyPollSucceedsOnTheReadyBitWhateverTheOtherBits) {
    // 0x7F sets every bit except 0x80 and must still read as busy.
    bus.expect(Script().status(0x7F).status(0x7F).status(0x80 | 0x55));
    EXPECT_TRUE(wait_ready());
    EXPECT_TRUE(bus.finished());
}

TEST_F(Ports, ReadyPollFailsAfter5000ReadsAndExpectReadyLeavesCode10) {
    bus.expect(Script().not_ready(kReadyPollLimit));
    EXPECT_FALSE(wait_ready());
    EXPECT_TRUE(bus.finished());
    // wait_ready only reports the timeout by its result; expect_ready is what turns it into code
    // 10.
    EXPECT_EQ(get_ErrorStatus(), 0);

    bus.expect(Script().not_ready(kReadyPollLimit));
    expect_ready();
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 10);
    EXPECT_EQ(get_ErrorStatus(), 10);  // reading does not clear it
}

TEST_F(Ports, BoardStatusIsOneReadOfTheCommandPort) {
    bus.expect(Script().status(0xFF).status(0x81));
    // The status byte is widened without sign: 0xFF answers 255, not -1.
    EXPECT_EQ(get_BoardStatus(), 255);
    EXPECT_EQ(StatusBoard(), 0x81);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
