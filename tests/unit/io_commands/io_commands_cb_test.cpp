// What the waits, the outputs, the brakes and the edge search do in the generations with brakes
// and a message pump: a window procedure inside a wait, the cancel request, six output channels
// beside two brakes, and an edge search that knows the limits.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chip/table.h"
#include "io_commands_fixture.h"

namespace tx390::test {
namespace {

TEST_F(IoWaits, WaitForStopSelectsItsAxisAgainAfterAWindowProcedureSelectedAnother) {
    lib().CurrentAxis = 1;
    bool ran = false;
    // Once the first poll has read, a window procedure run by the pump talks to axis 2.
    window_procedure = [&] {
        if (!ran && times(true, Port::Command, 74).size() == 1) {
            ran = true;
            axis_select(2);
        }
    };
    bus.expect(Script().read(29, 1).read(74, 2).select(2).select(1).read(29, 2).read(74, 2));
    EXPECT_EQ(run_execute(1, kWS, 0), "1WS: ");
    EXPECT_TRUE(bus.finished());
    EXPECT_TRUE(ran);
}

TEST_F(IoWaits, ACancelRequestIsTheWaitsThatRanWhenItWasRaised) {
    // Between the long wait's polls, a window procedure (or another thread) raises the request
    // and then runs a short wait of its own, which begins after the request and ends before the
    // long wait polls again: the short wait does not count it, nor does it take it away.
    lib().CurrentAxis = 1;
    bool ran = false;
    std::string short_wait;
    window_procedure = [&] {
        if (!ran && times(true, Port::Command, 74).size() == 1) {
            ran = true;
            platform::raise_cancel();
            short_wait = run_execute(kNoAxisNamed, kWA, 1);
        }
    };
    bus.expect(Script().read(29, 1).read(74, 2));
    EXPECT_EQ(run_execute(1, kWS, 0), "Wait canceled");
    EXPECT_TRUE(bus.finished());
    EXPECT_TRUE(ran);
    EXPECT_EQ(short_wait, "");
}

// ---------------------------------------------------------------------------------------------

class IoChannels : public IoTest {};

TEST_F(IoChannels, ChannelOnFromAllOffWritesItsBitAndShowsTheOutputByte) {
    bus.expect(Script().out(Port::Digital, 4));
    EXPECT_EQ(run_execute(kNoAxisNamed, kCN, 3), "OUTPUT: 0 0 0 0 0 1 0 0");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().OutputState, 4);
}

TEST_F(IoChannels, SingleChannelsChangeOnlyTheirBitAndAllChannelsKeepTheBrakes) {
    lib().BrakeBits = 0x40;  // brake 1 released
    lib().OutputState = 0x40;
    struct Step {
        const CommandEntry* row;
        int32_t channel;
        uint8_t written;
    };
    const Step steps[] = {
        {&kCN, 0, 127},                    // all six channels on beside the released brake
        {&kCF, 0, 64},                     // all off, the brake stays released
        {&kCN, 1, 0x41},                   // channel 1 is bit 0
        {&kCN, 6, 0x61},                   // channel 6 is bit 5
        {&kCN, 6, 0x61},                   // switching an on channel on again changes nothing
        {&kCF, 1, 0x60}, {&kCF, 3, 0x60},  // an off channel stays off
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << entry_name(*s.row) << s.channel);
        bus.expect(Script().out(Port::Digital, s.written));
        std::string bits;
        for (int b = 7; b >= 0; --b) bits += (s.written >> b) & 1 ? " 1" : " 0";
        EXPECT_EQ(run_execute(kNoAxisNamed, *s.row, s.channel), "OUTPUT:" + bits);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().OutputState, s.written);
        EXPECT_EQ(lib().BrakeBits, 0x40);
    }
}

TEST_F(IoChannels, NamedAxisIsRefusedBeforeTheChannelAndBadChannelsTouchNothing) {
    struct Case {
        int axis;
        int32_t channel;
        const char* report;
    };
    lib().OutputState = 0x85;
    bus.expect(Script());
    for (const Case k : {Case{1, 3, "ERROR: Axis specifier not allowed"},
                         Case{0, 3, "ERROR: Axis specifier not allowed"},
                         Case{1, 7, "ERROR: Axis specifier not allowed"},
                         Case{kNoAxisNamed, 7, "ERROR: Wrong channel number"},
                         Case{kNoAxisNamed, -1, "ERROR: Wrong channel number"},
                         Case{kNoAxisNamed, 256 + 3, "ERROR: Wrong channel number"}}) {
        SCOPED_TRACE(testing::Message() << k.axis << " " << k.channel);
        EXPECT_EQ(run_execute(k.axis, kCN, k.channel), k.report);
        EXPECT_EQ(run_execute(k.axis, kCF, k.channel), k.report);
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().OutputState, 0x85);
}

// ---------------------------------------------------------------------------------------------

class IoBrakes : public IoTest {};

TEST_F(IoBrakes, ReleasingBothBrakesSetsBits6And7BesideTheChannels) {
    lib().OutputState = 0x05;
    bus.expect(Script().out(Port::Digital, 0x45));
    EXPECT_EQ(run_execute(1, row::BF, 0), "Brake Motor #1 OFF");
    EXPECT_TRUE(bus.finished());
    bus.expect(Script().out(Port::Digital, 0xC5));
    EXPECT_EQ(run_execute(2, row::BF, 0), "Brake Motor #2 OFF");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().BrakeBits, 192);
    EXPECT_EQ(lib().OutputState, 0xC5);
}

TEST_F(IoBrakes, EngagingABrakeClearsItsBitAndSwitchesItsMotorOff) {
    lib().BrakeBits = 0xC0;
    lib().OutputState = 0xC4;
    bus.expect(Script().out(Port::Digital, 0x84).select(1).command(66, 0));
    EXPECT_EQ(run_execute(1, row::BN, 0), "Brake Motor #1 ON");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().BrakeBits, 0x80);

    bus.expect(Script().out(Port::Digital, 0x04).select(2).command(66, 0));
    EXPECT_EQ(run_execute(2, row::BN, 0), "Brake Motor #2 ON");
    EXPECT_TRUE(bus.finished());

    // The motor that is already selected is switched off without a select.
    bus.expect(Script().out(Port::Digital, 0x04).command(66, 0));
    EXPECT_EQ(run_execute(2, row::BN, 0), "Brake Motor #2 ON");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().BrakeBits, 0);
    EXPECT_EQ(lib().OutputState, 0x04);
}

TEST_F(IoBrakes, OnlyMotors1And2HaveBrakes) {
    lib().BrakeBits = 0x40;
    lib().OutputState = 0x41;
    bus.expect(Script());
    for (int axis : {3, 4, 0, kNoAxisNamed}) {
        SCOPED_TRACE(axis);
        EXPECT_EQ(run_execute(axis, row::BN, 0), "Wrong Brake Command");
        EXPECT_EQ(run_execute(axis, row::BF, 0), "Wrong Brake Command");
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().BrakeBits, 0x40);
    EXPECT_EQ(lib().OutputState, 0x41);
}

// ---------------------------------------------------------------------------------------------

class IoEdgeSearch : public IoTest {
  protected:
    // The nested absolute move of one axis that is already selected.
    static Script& move_to(Script& s, int32_t target) {
        return s.command(16, target).command(51, 0).command(26, 0);
    }

    // Start of a search on axis a (not selected yet): the far move, the capture read, the clear.
    static Script start(int a, int32_t distance) {
        Script s;
        s.select(a);
        move_to(s, distance);
        return s.read(54, 777).command(51, 0);
    }

    static Script& poll(Script& s, int a, uint16_t status) { return s.select(a).read(49, status); }

    // The nested stop of axis a: every installed axis's actual position first, then a's move.
    static Script& stop(Script& s, int a, const int32_t (&p)[4]) {
        for (int i = 1; i <= 4; ++i) s.select(i).read(55, p[i - 1]);
        if (a != 4) s.select(a);
        return move_to(s, p[a - 1]);
    }
};

constexpr int32_t kPositions[4] = {11, -22, 33, 44};

TEST_F(IoEdgeSearch, WithoutAnAxisItIsRefusedWithCode232) {
    bus.expect(Script());
    for (int axis : {kNoAxisNamed, 0}) {
        lib().ErrorStatus = 0;
        EXPECT_EQ(run_execute(axis, row::FEP, 0), "Missing Axis, command canceled");
        EXPECT_EQ(get_ErrorStatus(), 232);
        EXPECT_EQ(run_execute(axis, row::FEN, 0), "Missing Axis, command canceled");
        EXPECT_EQ(get_ErrorStatus(), 232);
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(bus.escape_queries(), 0);
}

TEST_F(IoEdgeSearch, FindsTheReferenceAndMovesBackToTheCapturedPosition) {
    struct Case {
        const CommandEntry* row;
        int32_t distance;
    };
    for (const Case k : {Case{&row::FEP, 90000000}, Case{&row::FEN, -90000000}}) {
        SCOPED_TRACE(k.distance);
        lib().CurrentAxis = kNoAxis;
        lib().ErrorStatus = 99;
        Script s = start(2, k.distance);
        // Other bits, bits in the high byte, and a failed read (status 0) keep it polling; the
        // axis is selected on every poll although the cache names it.
        poll(s, 2, 0x0400);
        poll(s, 2, 0x0017);
        s.select(2).not_ready(kReadyPollLimit);
        poll(s, 2, 0x0008);
        s.read(54, 123456);
        move_to(s, 123456);
        bus.expect(s);
        EXPECT_EQ(run_execute(2, *k.row, 0), "Reference Signal detected");
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 0);

        const std::vector<uint32_t> polls = times(true, Port::Command, 49);
        ASSERT_GE(polls.size(), 3u);
        const std::size_t last = polls.size() - 1;
        expect_pause(polls[last - 2], polls[last - 1], 6);
        const std::vector<uint32_t> captures = times(true, Port::Command, 54);
        ASSERT_FALSE(captures.empty());
        expect_pause(polls[last], captures.back(), 12);
        EXPECT_EQ(bus.pumps(), 0);
    }
}

TEST_F(IoEdgeSearch, ALimitStopsTheSearchWithCode231) {
    for (uint16_t limit : {0x20, 0x40, 0x60, 0x28}) {
        SCOPED_TRACE(limit);
        lib().CurrentAxis = kNoAxis;
        Script s = start(1, 90000000);
        poll(s, 1, limit);
        stop(s, 1, kPositions);
        bus.expect(s);
        EXPECT_EQ(run_execute(1, row::FEP, 0), "No Ref found but Limit hit");
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 231);
    }
}

TEST_F(IoEdgeSearch, EscapeCancelsOnlyWhenPressedDuringTheSearch) {
    struct Case {
        std::deque<int> escape;  // the first answer is the query that drops earlier presses
        int polls;
        uint16_t last_status;
        const char* report;
        uint8_t code;
    };
    const Case cases[] = {
        {{1, 0, 0}, 2, 0x08, "Reference Signal detected", 0},  // pressed before the search
        {{1, 1}, 1, 0x00, "Find Edge canceled", 230},          // held when the poll starts
        {{0, 0, 0, 1}, 3, 0x00, "Find Edge canceled", 230},    // pressed during the poll
        {{0, 1}, 1, 0x08, "Find Edge canceled", 230},          // cancel wins over the reference
        {{0, 1}, 1, 0x40, "No Ref found but Limit hit", 231},  // a limit wins over the cancel
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.report);
        SCOPED_TRACE(k.polls);
        lib().CurrentAxis = kNoAxis;
        bus.escape_answers(k.escape);
        Script s = start(3, -90000000);
        for (int i = 1; i < k.polls; ++i) poll(s, 3, 0);
        poll(s, 3, k.last_status);
        if (k.code == 0) {
            s.read(54, -4321);
            move_to(s, -4321);
        } else {
            stop(s, 3, kPositions);
        }
        bus.expect(s);
        EXPECT_EQ(run_execute(3, row::FEN, 0), k.report);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), k.code);
    }
}

TEST_F(IoEdgeSearch, TheCancelFlagActsAsAnEscapePress) {
    // Raised before the search: dropped with the earlier presses.
    platform::raise_cancel();
    Script before = start(4, 90000000);
    poll(before, 4, 0x08).read(54, 5);
    move_to(before, 5);
    bus.expect(before);
    EXPECT_EQ(run_execute(4, row::FEP, 0), "Reference Signal detected");
    EXPECT_TRUE(bus.finished());

    // Raised asynchronously while the first poll pauses (the first clock reading of the
    // search): the next poll sees it and the search stops as on Escape.
    lib().CurrentAxis = kNoAxis;
    bool raised = false;
    on_tick = [&] {
        if (!raised) {
            raised = true;
            platform::raise_cancel();
        }
    };
    Script during = start(4, 90000000);
    poll(during, 4, 0);
    poll(during, 4, 0);
    stop(during, 4, kPositions);
    bus.expect(during);
    EXPECT_EQ(run_execute(4, row::FEP, 0), "Find Edge canceled");
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 230);
    EXPECT_TRUE(raised);
}

}  // namespace
}  // namespace tx390::test
