// Gains, velocity and acceleration, amplifier mode, limits, digital I/O and the edge search's
// choice of direction, byte by byte on the scripted bus.
#include <cstdint>

#include "chip/table.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

class Tuning : public LibraryTest {};

TEST_F(Tuning, PidSelectsAlwaysAndSendsTheFourWordsWithoutClosing) {
    lib().CurrentAxis = 2;
    bus.expect(
        Script().select(2).command(37, 300).command(38, 10).command(39, 900).command(40, 2000));
    set_pid(2, 300, 10, 900);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

TEST_F(Tuning, PidGainTravelsAsItsLow16Bits) {
    // 70000 goes out as 4464; the checksum the library expects still counts the high half.
    const uint16_t checksum = 37 + 4464 + 1;
    Script s;
    s.select(1).ready().out(Port::Command, 37);
    s.ready().out(Port::Data, 4464 >> 8).ready().out(Port::Data, 4464 & 0xFF);
    s.ready().in(Port::Data, checksum >> 8).in(Port::Data, checksum & 0xFF);
    s.command(38, 0).command(39, 0).command(40, 2000);
    bus.expect(s);
    set_pid(1, 70000, 0, 0);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

TEST_F(Tuning, VelocityAndAccelerationRunTheSvAndSaRows) {
    // As the text commands 1SV80000 and SA-5000 (all axes): 80000 is 2097152 in fixed point,
    // -5000 is -131072 with its sign kept.
    bus.expect(Script().select(1).command(17, 2097152).command(26, 0));
    set_vel(1, 80000);
    EXPECT_TRUE(bus.finished());

    Script s;
    for (int axis = 1; axis <= 4; ++axis) s.select(axis).command(18, -131072);
    s.command(91, 15);
    bus.expect(s);
    set_acc(0, -5000);
    EXPECT_TRUE(bus.finished());

    // An axis that execute refuses: nothing happens.
    bus.expect(Script());
    set_vel(5, 80000);
    set_acc(5, 1000);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Tuning, AmplifierModeChoosesTheRowOnAxis1AndAnswers0) {
    struct Case {
        int32_t mode;
        int opcode;
    };
    for (const Case c : {Case{1, 59}, Case{2, 60}, Case{7, 59}, Case{0, 59}, Case{0x102, 60}}) {
        SCOPED_TRACE(c.mode);
        lib().CurrentAxis = 3;
        bus.expect(Script().select(1).command(c.opcode, 0));
        EXPECT_EQ(set_Amplifier(c.mode), 0);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Tuning, AmplifierTestLooksForErrInItsExactCase) {
    // Without an installed axis the report is the wrong-axis text: "ERROR", not "Err".
    lib().InstalledAxes = 0;
    bus.expect(Script());
    EXPECT_EQ(set_Amplifier(2), 0);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Tuning, LimitWordIsReadWithoutSelecting) {
    bus.expect(Script().read(103, 0xABCD));
    EXPECT_EQ(get_Limit(), 0xABCD);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
}

TEST_F(Tuning, LimitAxisAnswersTheAxisPairOfTheLimitWord) {
    struct Case {
        int32_t axis;
        int32_t word;
        int32_t answer;
    };
    const Case cases[] = {
        {3, 0x0030, 3},
        {3, 0x0010, 1},
        {3, 0x00CF, 0},
        {1, 0x0002, 2},
        {4, 0x00C0, 3},
        {8, 0xC000, 3},
        {8, 0x3FFF, 0},
        {0, 0xFFFF, 0},
        {0, 0x0000, 0},
        {0x102, 0x000C, 3},
        // Axis 255 shifts by 508 modulo 32 = 28: beyond the 16-bit word.
        {255, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << ", word " << c.word);
        bus.expect(Script().read(103, c.word));
        EXPECT_EQ(get_LimitAxis(c.axis), c.answer);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Tuning, DigitalInputsAreOneReadOfTheDigitalPort) {
    bus.expect(Script().in(Port::Digital, 0xA5));
    EXPECT_EQ(get_DIN(), 0xA5);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Tuning, DigitalOutputsKeepTheBrakeBitsAndLeaveOutputStateAlone) {
    struct Case {
        int32_t bits;
        uint8_t brakes;
        uint8_t written;
    };
    const Case cases[] = {
        {0xFF, 0x40, 0x7F}, {0, 0xC0, 0xC0}, {0x1FF05, 0, 0x05}, {-1, 0x80, 0xBF}, {0x2A, 0, 0x2A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        lib().BrakeBits = c.brakes;
        lib().OutputState = 0x21;
        bus.expect(Script().out(Port::Digital, c.written));
        set_DOUT(c.bits);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().OutputState, 0x21);
        EXPECT_EQ(lib().BrakeBits, c.brakes);
    }
}

// The edge search on axis 1 as the "FEP:"/"FEN:" rows run it, finding the reference signal at
// its first poll.
Script edge_search_finding_the_signal(int32_t far_target) {
    Script s;
    s.select(1).command(16, far_target).command(51, 0).command(26, 0);  // "MA:"
    s.read(54, 0);                                                      // "TX:"
    s.command(51, 0);                                                   // "CLR:"
    s.select(1).read(49, 0x0008);                                       // the poll
    s.read(54, 1234).command(16, 1234).command(51, 0).command(26, 0);   // back to the edge
    return s;
}

TEST_F(Tuning, EdgeSearchDirectionFollowsTheFlagAndTheReferenceSignal) {
    struct Case {
        int32_t direction;
        uint8_t status;  // bit 0: the reference signal of axis 1
        int32_t far_target;
    };
    const Case cases[] = {
        {1, 0x80, 90000000},       // flag set, signal clear: "FEP:"
        {1, 0x81, -90000000},      // flag set, signal set: "FEN:"
        {0, 0x80, -90000000},      // flag clear, signal clear: "FEN:"
        {0, 0x81, 90000000},       // flag clear, signal set: "FEP:"
        {0x100, 0x80, -90000000},  // only the low 8 bits of the flag count
        {-1, 0xFE, 90000000},      // other axes' signals do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.direction << ", status " << int(c.status));
        reset_state();
        Script s;
        s.status(c.status, "reference signal");
        s.append(edge_search_finding_the_signal(c.far_target));
        bus.expect(s);
        AutoFindEdge(1, c.direction);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 0);
    }
}

TEST_F(Tuning, EdgeSearchWithoutAUsableAxisHasStillReadTheSignal) {
    // Axis 0: the search itself refuses it with code 232. Axis 5 of 4: execute refuses it, no code.
    struct Case {
        int32_t axis;
        int32_t code;
    };
    for (const Case c : {Case{0, 232}, Case{5, 0}}) {
        SCOPED_TRACE(c.axis);
        lib().ErrorStatus = 77;
        bus.expect(Script().status(0x80, "reference signal"));
        AutoFindEdge(c.axis, 1);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), c.code);
    }
}

}  // namespace
}  // namespace tx390::test
