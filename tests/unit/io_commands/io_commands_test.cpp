// Waits and digital inputs as exchanges on the scripted bus: the waits for a stop, for a time and
// for inputs, the output pulse, the input reads.
#include <algorithm>
#include <string>
#include <vector>

#include "base/generation.h"
#include "io_commands_fixture.h"

namespace tx390::test {
namespace {

TEST_F(IoWaits, WaitForStopPollsEvery45msWithThePumpUntilPositionMeetsTarget) {
    bus.expect(Script()
                   .select(1)
                   .read(29, 100)
                   .read(74, 200)
                   .read(29, 199)
                   .read(74, 200)
                   .read(29, 200)
                   .read(74, 200));
    EXPECT_EQ(run_execute(1, kWS, 0), "1WS: ");
    EXPECT_TRUE(bus.finished());

    const std::vector<uint32_t> polls = times(true, Port::Command, 29);
    ASSERT_EQ(polls.size(), 3u);
    expect_pause(polls[0], polls[1], 45);
    expect_pause(polls[1], polls[2], 45);
    // axdrv_a waits with delay_ms, without looking at the message queue.
    if (kGeneration == Generation::A) {
        EXPECT_EQ(bus.pumps(), 0);
    } else {
        EXPECT_GT(bus.pumps(), 3 * 45);
    }
}

TEST_F(IoWaits, WaitForStopOverAllAxesWaitsForEachInTurn) {
    lib().InstalledAxes = 3;
    for (int axis : {0, kNoAxisNamed}) {
        SCOPED_TRACE(axis);
        lib().CurrentAxis = kNoAxis;
        bus.expect(Script()
                       .select(1)
                       .read(29, 5)
                       .read(74, 5)
                       .select(2)
                       .read(29, 0)
                       .read(74, 9)
                       .read(29, 9)
                       .read(74, 9)
                       .select(3)
                       .read(29, -7)
                       .read(74, -7));
        EXPECT_EQ(run_execute(axis, kWS, 0), "1WS:   2WS:   3WS: ");
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(IoWaits, WaitAndPulseWritesTheChannelFor50msAndLeavesOutputStateAlone) {
    struct Case {
        int32_t channel;
        uint8_t output_before;
        uint8_t pulse_on;
        uint8_t pulse_off;
    };
    // Channel 2 beside channel 1 and brake 1; channel 1 that was on is off on the port after it;
    // channel 6 is the last one.
    for (const Case k :
         {Case{2, 0x41, 0x43, 0x41}, Case{1, 0x41, 0x41, 0x40}, Case{6, 0x00, 0x20, 0x00}}) {
        SCOPED_TRACE(k.channel);
        lib().OutputState = k.output_before;
        lib().CurrentAxis = 1;
        bus.expect(Script()
                       .read(29, 3)
                       .read(74, 3)
                       .out(Port::Digital, k.pulse_on)
                       .out(Port::Digital, k.pulse_off));
        EXPECT_EQ(run_execute(1, kWT, k.channel), "1WT: ");
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().OutputState, k.output_before);

        const std::vector<uint32_t> writes = times(true, Port::Digital);
        ASSERT_GE(writes.size(), 2u);
        expect_pause(writes[writes.size() - 2], writes.back(), 50);
    }
}

TEST_F(IoWaits, WaitAndPulseWithoutAValidChannelOnlyWaits) {
    lib().OutputState = 0x07;
    // Channels 1 to 6 beside the brakes; axdrv_a, without brakes, has 1 to 8.
    const int32_t first_missing = kGeneration == Generation::A ? 9 : 7;
    for (int32_t channel : {0, first_missing, -1, 255}) {
        SCOPED_TRACE(channel);
        lib().CurrentAxis = kNoAxis;
        bus.expect(Script().select(2).read(29, 8).read(74, 8));
        EXPECT_EQ(run_execute(2, kWT, channel), "  2WT: ");
        EXPECT_TRUE(bus.finished());
    }
    EXPECT_EQ(lib().OutputState, 0x07);
}

TEST_F(IoWaits, WaitTimeRunsThePumpForItsMillisecondsWithoutTrafficOrReport) {
    struct Case {
        int32_t ms;
        uint32_t tick_reads;  // the start reading, then one per pass until more than ms passed
    };
    // 0 returns at the first advance of the tick counter, as does a negative time.
    for (const Case k : {Case{0, 2}, Case{30, 32}, Case{-5, 2}}) {
        SCOPED_TRACE(k.ms);
        bus.expect(Script());
        const uint32_t before = bus.now();
        const int pumps_before = bus.pumps();
        EXPECT_EQ(run_execute(kNoAxisNamed, kWA, k.ms), "");
        // axdrv_a accepts the command and returns at once.
        const uint32_t tick_reads = kGeneration == Generation::A ? 0 : k.tick_reads;
        EXPECT_EQ(bus.now() - before, tick_reads);
        EXPECT_EQ(bus.pumps() - pumps_before, std::max(static_cast<int>(tick_reads) - 1, 0));
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(IoWaits, WaitForInputsPollsEvery2msUntilEveryBitOfTheMaskIsSet) {
    // Mask 3 needs bits 0 and 1 together; one of them alone, or all others, is not enough.
    bus.expect(Script()
                   .in(Port::Digital, 0x00)
                   .in(Port::Digital, 0x01)
                   .in(Port::Digital, 0x02)
                   .in(Port::Digital, 0xFC)
                   .in(Port::Digital, 0x83));
    EXPECT_EQ(run_execute(kNoAxisNamed, kWC, 3), "Channel triggerd");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.pumps(), 0);

    const std::vector<uint32_t> reads = times(false, Port::Digital);
    ASSERT_EQ(reads.size(), 5u);
    for (std::size_t i = 1; i < reads.size(); ++i) expect_pause(reads[i - 1], reads[i], 2);

    // The value is a mask, not a channel number: 8 waits for bit 3; the axis is ignored.
    bus.expect(Script().in(Port::Digital, 0x07).in(Port::Digital, 0x08));
    EXPECT_EQ(run_execute(2, kWC, 8), "Channel triggerd");
    EXPECT_TRUE(bus.finished());
}

TEST_F(IoWaits, WaitForInputsRefusesAMaskOutside1To8) {
    bus.expect(Script());
    for (int32_t mask : {0, 9, -1, 255}) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(run_execute(kNoAxisNamed, kWC, mask), "ERROR: channel number ");
    }
    EXPECT_TRUE(bus.finished());
}

// ---------------------------------------------------------------------------------------------

class IoInputs : public IoTest {};

TEST_F(IoInputs, InputsAsNumberAndAsBitsReadTheDigitalPortOnce) {
    struct Case {
        uint8_t input;
        const char* number;
        const char* bits;
    };
    for (const Case k : {Case{5, "INPUT :5", "INPUT : 0 0 0 0 0 1 0 1"},
                         Case{0, "INPUT :0", "INPUT : 0 0 0 0 0 0 0 0"},
                         Case{0x80, "INPUT :128", "INPUT : 1 0 0 0 0 0 0 0"},
                         Case{0xFF, "INPUT :255", "INPUT : 1 1 1 1 1 1 1 1"}}) {
        SCOPED_TRACE(int(k.input));
        // The axis is ignored: nothing is selected for it.
        for (int axis : {kNoAxisNamed, 0, 3}) {
            bus.expect(Script().in(Port::Digital, k.input));
            EXPECT_EQ(run_execute(axis, kTZ, 0), k.number);
            EXPECT_TRUE(bus.finished());
            bus.expect(Script().in(Port::Digital, k.input));
            EXPECT_EQ(run_execute(axis, kTC, 0), k.bits);
            EXPECT_TRUE(bus.finished());
        }
    }
}

}  // namespace
}  // namespace tx390::test
