// axdrv_a's waits, output channels and edge search: busy waits without the message pump, eight
// output channels without brakes or an axis test, "WA:" that does not wait, and the older edge
// search (no limit test, no codes, 4 ms polls on the axis selected once).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chip/table.h"
#include "library_fixture.h"
#include "platform/platform.h"

namespace tx390::test {
namespace {

// The scripted bus with the clock of every access, so that a test can see where the pauses
// fall; on_tick runs at every clock reading.
class TimedTest : public LibraryTest {
  protected:
    std::vector<uint32_t> times(bool out, Port port, std::optional<uint8_t> value = {}) const {
        return bus.times(out, port, value);
    }

    // A delay_ms (ms) between two accesses: it ends at the first reading more than ms after its
    // start reading, and nothing else between them reads the clock.
    static void expect_pause(uint32_t from, uint32_t to, int32_t ms) {
        EXPECT_EQ(to - from, static_cast<uint32_t>(ms + 2));
    }

    std::function<void()>& on_tick = bus.tick_hook;
};

std::string bits(uint8_t byte) {
    std::string text;
    for (int b = 7; b >= 0; --b) text += (byte >> b) & 1 ? " 1" : " 0";
    return text;
}

const CommandEntry kRowWS = row::at("WS:");
const CommandEntry kRowWT = row::at("WT:");
const CommandEntry kRowWA = row::at("WA:");
const CommandEntry kRowCN = row::at("CN:");
const CommandEntry kRowCF = row::at("CF:");

// ---------------------------------------------------------------------------------------------

class WaitsA : public TimedTest {};

TEST_F(WaitsA, WaitForStopPollsEvery45msWithoutThePump) {
    bus.expect(Script()
                   .select(1)
                   .read(29, 100)
                   .read(74, 200)
                   .read(29, 199)
                   .read(74, 200)
                   .read(29, 200)
                   .read(74, 200));
    const uint32_t start = bus.now();
    EXPECT_EQ(run_execute(1, kRowWS, 0), "1WS: ");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.pumps(), 0);

    const std::vector<uint32_t> polls = times(true, Port::Command, 29);
    ASSERT_EQ(polls.size(), 3u);
    expect_pause(start, polls[0], 45);
    expect_pause(polls[0], polls[1], 45);
    expect_pause(polls[1], polls[2], 45);
}

TEST_F(WaitsA, WaitAndPulseReachesChannels1To8) {
    struct Case {
        int32_t channel;
        uint8_t output_before;
        uint8_t pulse_on;
        uint8_t pulse_off;
    };
    // Bits 6 and 7 are channels 7 and 8 here, not brakes; a channel that was on is off after it.
    for (const Case k : {Case{1, 0x00, 0x01, 0x00}, Case{7, 0x01, 0x41, 0x01},
                         Case{8, 0x00, 0x80, 0x00}, Case{8, 0x81, 0x81, 0x01}}) {
        SCOPED_TRACE(k.channel);
        lib().OutputState = k.output_before;
        lib().CurrentAxis = 2;
        bus.expect(Script()
                       .read(29, 3)
                       .read(74, 3)
                       .out(Port::Digital, k.pulse_on)
                       .out(Port::Digital, k.pulse_off));
        EXPECT_EQ(run_execute(2, kRowWT, k.channel), "  2WT: ");
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().OutputState, k.output_before);

        const std::vector<uint32_t> writes = times(true, Port::Digital);
        ASSERT_GE(writes.size(), 2u);
        expect_pause(writes[writes.size() - 2], writes.back(), 50);
    }
    EXPECT_EQ(bus.pumps(), 0);
}

TEST_F(WaitsA, WaitAndPulseWithoutAValidChannelOnlyWaits) {
    for (const int32_t channel : {0, 9, -1, 256 + 1}) {
        SCOPED_TRACE(channel);
        lib().CurrentAxis = 1;
        bus.expect(Script().read(29, 8).read(74, 8));
        EXPECT_EQ(run_execute(1, kRowWT, channel), "1WT: ");
        EXPECT_TRUE(bus.finished());
    }
}

// Chosen: "WA:" is accepted and does nothing, as this library always behaved; applications
// written for it never waited there.
TEST_F(WaitsA, WaitTimeReturnsAtOnceWithAnEmptyReport) {
    for (const int32_t ms : {0, 500, -5}) {
        SCOPED_TRACE(ms);
        bus.expect(Script());
        const uint32_t before = bus.now();
        EXPECT_EQ(run_execute(0, kRowWA, ms), "");
        EXPECT_EQ(run_execute(3, kRowWA, ms), "");
        EXPECT_EQ(bus.now(), before);  // the clock was not even read
        EXPECT_TRUE(bus.finished());
    }
    char report[129];
    translate("WA1000", report);
    EXPECT_STREQ(report, "");
    EXPECT_EQ(bus.pumps(), 0);
}

// ---------------------------------------------------------------------------------------------

class ChannelsA : public TimedTest {};

TEST_F(ChannelsA, EightChannelsAndChannelZeroSwitchesAllOfThem) {
    struct Step {
        const CommandEntry* row;
        int32_t axis;  // any axis digit is accepted
        int32_t channel;
        uint8_t written;
    };
    const Step steps[] = {
        {&kRowCN, 0, 0, 255},  {&kRowCF, 1, 3, 0xFB}, {&kRowCF, 4, 0, 0},    {&kRowCN, 2, 8, 0x80},
        {&kRowCN, 0, 7, 0xC0}, {&kRowCN, 3, 1, 0xC1}, {&kRowCF, 0, 8, 0x41}, {&kRowCF, 0, 8, 0x41},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << entry_name(*s.row) << s.channel);
        bus.expect(Script().out(Port::Digital, s.written));
        EXPECT_EQ(run_execute(s.axis, *s.row, s.channel), "OUTPUT:" + bits(s.written));
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().OutputState, s.written);
    }
    EXPECT_EQ(lib().BrakeBits, 0);
}

TEST_F(ChannelsA, ChannelOutside0To8IsRefusedAndTouchesNothing) {
    lib().OutputState = 0x85;
    bus.expect(Script());
    for (const int32_t channel : {9, -1, 256 + 3, 255}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(run_execute(1, kRowCN, channel), "ERROR: Wrong channel specified");
        EXPECT_EQ(run_execute(0, kRowCF, channel), "ERROR: Wrong channel specified");
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().OutputState, 0x85);
}

TEST_F(ChannelsA, TextCommandsWithAndWithoutAnAxisDigit) {
    bus.expect(Script().out(Port::Digital, 0x04).out(Port::Digital, 0x00));
    char report[129];
    translate("1CN3", report);
    EXPECT_STREQ(report, "OUTPUT: 0 0 0 0 0 1 0 0");
    translate("CF0", report);
    EXPECT_STREQ(report, "OUTPUT: 0 0 0 0 0 0 0 0");
    translate("CN9", report);
    EXPECT_STREQ(report, "ERROR: Wrong channel specified");
    EXPECT_TRUE(bus.finished());
}

// ---------------------------------------------------------------------------------------------

class EdgeSearchA : public TimedTest {
  protected:
    // The nested absolute move of the selected axis.
    static Script& move_to(Script& s, int32_t target) {
        return s.command(16, target).command(51, 0).command(26, 0);
    }

    // The search's start on axis a: one select, the far move, the capture read and the clear, all
    // on the axis now selected.
    static Script start(int a, int32_t distance) {
        Script s;
        s.select(a);
        move_to(s, distance);
        return s.read(54, 777).command(51, 0);
    }

    // A poll reads the status without selecting the axis again.
    static Script& poll(Script& s, uint16_t status) { return s.read(49, status); }

    // The nested stop of axis a: every axis's actual position first, then a's move.
    static Script& stop(Script& s, int a) {
        for (int i = 1; i <= 4; ++i) s.select(i).read(55, 10 * i);
        if (a != 4) s.select(a);
        return move_to(s, 10 * a);
    }
};

TEST_F(EdgeSearchA, FindsTheReferenceAndIgnoresTheLimitInputs) {
    struct Case {
        const CommandEntry* row;
        int32_t distance;
    };
    for (const Case k : {Case{&row::FEP, 10000000}, Case{&row::FEN, -10000000}}) {
        SCOPED_TRACE(k.distance);
        lib().CurrentAxis = kNoAxis;
        lib().ErrorStatus = 77;
        Script s = start(2, k.distance);
        // Limit bits, bits of the high byte and a failed read (0) keep it polling.
        poll(s, 0x0060);
        poll(s, 0x0420);
        s.not_ready(kReadyPollLimit);
        poll(s, 0x0048);
        s.read(54, 123456);
        move_to(s, 123456);
        bus.expect(s);
        EXPECT_EQ(run_execute(2, *k.row, 0), "Reference signal detected");
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().ErrorStatus, 77);  // no code set or cleared
        EXPECT_EQ(bus.pumps(), 0);

        // 4 ms before every status read, 6 ms between the last one and the capture read.
        const std::vector<uint32_t> polls = times(true, Port::Command, 49);
        ASSERT_GE(polls.size(), 3u);  // this search's three (the failed read wrote no opcode)
        const std::size_t last = polls.size() - 1;
        expect_pause(polls[last - 2], polls[last - 1], 4);
        const std::vector<uint32_t> captures = times(true, Port::Command, 54);
        ASSERT_FALSE(captures.empty());
        expect_pause(polls[last], captures.back(), 6);
    }
}

TEST_F(EdgeSearchA, EscapeCancelsOnlyWhenPressedDuringTheSearch) {
    struct Case {
        const char* what;
        std::deque<int> escape;  // the first answer is the query that drops earlier presses
        std::vector<uint16_t> statuses;
        bool canceled;
    };
    const Case cases[] = {
        {"pressed before the search", {1, 0, 0}, {0, 0x08}, false},
        {"held when the poll starts", {1, 1}, {0}, true},
        {"pressed during the poll", {0, 0, 0, 1}, {0, 0x20, 0}, true},
        {"the status of that poll is still read; cancel wins over the reference",
         {0, 1},
         {0x08},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        lib().CurrentAxis = kNoAxis;
        lib().ErrorStatus = 77;
        bus.escape_answers(k.escape);
        Script s = start(3, -10000000);
        for (uint16_t status : k.statuses) poll(s, status);
        if (k.canceled) {
            stop(s, 3);
        } else {
            s.read(54, -4321);
            move_to(s, -4321);
        }
        bus.expect(s);
        EXPECT_EQ(run_execute(3, row::FEN, 0),
                  k.canceled ? "Find Edge canceled" : "Reference signal detected");
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().ErrorStatus, 77);
    }
}

TEST_F(EdgeSearchA, TheCancelRequestActsAsAnEscapePress) {
    // Raised while the first poll pauses (the first clock reading of the search).
    bool raised = false;
    on_tick = [&] {
        if (!raised) {
            raised = true;
            platform::raise_cancel();
        }
    };
    Script s = start(4, 10000000);
    poll(s, 0);
    poll(s, 0);
    stop(s, 4);
    bus.expect(s);
    EXPECT_EQ(run_execute(4, row::FEP, 0), "Find Edge canceled");
    EXPECT_TRUE(bus.finished());
    EXPECT_TRUE(raised);
}

TEST_F(EdgeSearchA, AxisZeroDoesNothingAndReportsNothing) {
    lib().ErrorStatus = 77;
    bus.expect(Script());
    EXPECT_EQ(run_execute(0, row::FEP, 0), "");
    EXPECT_EQ(run_execute(0, row::FEN, 0), "");
    // An axis above InstalledAxes does not get that far: execute refuses it first.
    lib().InstalledAxes = 2;
    EXPECT_EQ(run_execute(3, row::FEP, 0), "ERROR in [EXECUTE]: wrong axis number ");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.escape_queries(), 0);
    EXPECT_EQ(lib().ErrorStatus, 77);
}

}  // namespace
}  // namespace tx390::test
