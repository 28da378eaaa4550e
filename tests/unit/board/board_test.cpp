// Board detection, initialisation and the load-time axis count.
#include "board/board.h"

#include "base/generation.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

// Each test scripts an exchange, makes the call, then asks bus.finished(), which also catches a
// call that stops short of the script's end.
class Board : public LibraryTest {};

TEST_F(Board, BaseAddressSetsTheFourPortsModulo65536AndTouchesNoPort) {
    // A real axis is set first, so a cleared cache (kNoAxis) can be told from one that was kept.
    lib().CurrentAxis = 2;
    bus.expect(Script());
    Set_BaseAddress(65535);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().DataPort, 65535);
    EXPECT_EQ(lib().CommandPort, 0);
    EXPECT_EQ(lib().ConfigPort, 1);
    EXPECT_EQ(lib().DigitalPort, 2);
    EXPECT_EQ(lib().CurrentAxis, kGeneration == Generation::A ? 2 : kNoAxis);
}

// axdrv_a keeps the selected axis across a base change, so the next command for it sends no
// select; the other generations select it again.
TEST_F(Board, BaseChangeDecidesWhetherTheNextCommandSelectsAgain) {
    // This read leaves axis 2 cached, which is the state the base change either keeps or drops.
    bus.expect(Script().select(2).read(55, 1));
    EXPECT_EQ(get_pos(2), 1);
    EXPECT_TRUE(bus.finished());

    Set_BaseAddress(0x300);
    // The bus checks full port addresses, so it has to follow the library to the new base before
    // the next access.
    bus.set_base(0x300);
    Script next;
    if (kGeneration != Generation::A) next.select(2);
    bus.expect(next.read(55, 7));
    EXPECT_EQ(get_pos(2), 7);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Board, AxisCountComesFromBits11To13AndAnythingButFourIsCorrected) {
    struct Case {
        int32_t version;
        int32_t count;
    };
    // The count is the three-bit field plus one: 0x1800 >> 11 is 3, giving 4, and 0x3800 gives 7 +
    // 1 = 8. 0xC7FF sets every bit outside the field and still counts 1.
    for (const Case c : {Case{0x1800, 4}, Case{0x0000, 1}, Case{0x3800, 8}, Case{0xC7FF, 1}}) {
        SCOPED_TRACE(c.version);
        Script s;
        s.read(108, c.version);
        if (c.count != 4) s.command(56, 4);
        bus.expect(s);
        EXPECT_EQ(Axis_Installed(), c.count);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().InstalledAxes, 4);  // the count is not stored
    }
}

TEST_F(Board, LoadTimeCountStoresTheCountCappedAtFour) {
    struct Case {
        int32_t version;
        uint8_t installed;
    };
    for (const Case c : {Case{0x0800, 2}, Case{0x1800, 4}, Case{0x3800, 4}}) {
        SCOPED_TRACE(c.version);
        // The call under test stores a count, so without a reset the 2 of the first case would
        // carry over into the next.
        reset_state();
        Script s;
        s.read(108, c.version);
        // The test is on the version word because the stored count cannot tell a true 4 from an 8
        // capped to 4, and the 8 still draws the correction.
        if (c.version != 0x1800) s.command(56, 4);
        bus.expect(s);
        initialise_library_state();
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().InstalledAxes, c.installed);
        EXPECT_EQ(lib().BaseAddress, 528);
        EXPECT_EQ(lib().CurrentAxis, kNoAxis);
    }
}

TEST_F(Board, LoadTimeCountWithAnAbsentBoardThatIsNeverReady) {
    // The version read fails: no count is taken from the failure value (it would read as one
    // axis), no correction is sent, and the library keeps its four axes.
    bus.expect(Script().not_ready(kReadyPollLimit));
    initialise_library_state();
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().InstalledAxes, 4);
    EXPECT_EQ(lib().ErrorStatus, 12);
}

TEST_F(Board, BoardTestWritesAndReadsBackTheGainRegister) {
    if constexpr (kGeneration == Generation::A) {
        bus.expect(Script().command(37, 78).read(80, 78));
    } else {
        // The gain found (60) is read before the trial value 78 overwrites it, so it can be
        // written back last. The generation A exchange has no such first read and ends with 78 in
        // the register.
        bus.expect(Script().read(80, 60).command(37, 78).read(80, 78).command(37, 60));
    }
    EXPECT_EQ(Board_Installed(), 1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);
}

TEST_F(Board, BoardTestFailsWithoutRestoringWhenTheValueDoesNotComeBack) {
    if constexpr (kGeneration == Generation::A) {
        bus.expect(Script().command(37, 78).read(80, 77));
    } else {
        // A read-back off by one (77 for 78) is enough to fail, and the script ends there, so a
        // later write of 60 would be a mismatch.
        bus.expect(Script().read(80, 60).command(37, 78).read(80, 77));
    }
    EXPECT_EQ(Board_Installed(), 0);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Board, InitBoardResetsConfiguresAndReturnsTheStatusByte) {
    // Two axes instead of four show that the closing 101 loop follows the installed count.
    lib().InstalledAxes = 2;
    Script s;
    // Scripted as a bare port write after one ready poll, because no checksum read follows the
    // reset as it does in command().
    s.ready().out(Port::Command, 57, "reset written straight to the command port");
    // The argument 265 is 0x109, so only 9 reaches the eight-bit port. The 255 is the mask Init_LS
    // sends when no axis is flagged.
    s.command(59, 0).command(102, 255).out(Port::Config, 9, "low byte of the set-up");
    if constexpr (kGeneration != Generation::A) {
        s.command(56, 4);
        // "SCH:" on every installed axis
        s.select(1).command(101, 0).select(2).command(101, 0);
    }
    s.status(0x8F, "status returned");
    bus.expect(s);
    EXPECT_EQ(InitBoard(265), 0x8F);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Board, InitBoardReturnsMinusOneAndDoesNothingWhenTheChipIsBusy) {
    bus.expect(Script().not_ready(kReadyPollLimit));
    // -1 lies outside 0 to 255, so it cannot be confused with a returned status byte.
    EXPECT_EQ(InitBoard(9), -1);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Board, InitAxisSelectsUnconditionallyAndSendsTheDefaults) {
    // Axis 3 is already cached, yet the select is still expected.
    lib().CurrentAxis = 3;
    // 120000 and 5000 go out unscaled, whereas "SV:" would turn 120000 into 3145728.
    bus.expect(Script()
                   .select(3)
                   .command(51, 0)
                   .command(37, 60)
                   .command(17, 120000)
                   .command(18, 5000)
                   .command(68, 0)
                   .command(26, 0)
                   .command(51, 0));
    InitAxis(3);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Board, InitLsClearsThePairOfEveryFlaggedAxis) {
    struct Case {
        int32_t f1, f2, f3, f4;
        int32_t mask;
    };
    // Axis n owns bits 2n-2 and 2n-1 of a mask that starts at 255, so flagging axis 1 leaves 252.
    // In the last case 256 does not count as a flag while 7 does: only axis 4's pair is cleared,
    // 255 - 192 = 0x3F.
    for (const Case c : {Case{1, 0, 0, 0, 252}, Case{1, 1, 1, 1, 0}, Case{0, 0, 0, 0, 255},
                         Case{0, 256, 0, 7, 0x3F}}) {
        SCOPED_TRACE(c.mask);
        bus.expect(Script().command(102, c.mask));
        Init_LS(c.f1, c.f2, c.f3, c.f4);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Board, AutodetectAdoptsTheLimitLevelsOnlyWhenEveryPairAgrees) {
    // Only the low byte counts: 0xF3 is the pairs 11, 11, 00, 11 from the top, each with two equal
    // bits, so it is sent as the mask and returned as 243.
    bus.expect(Script().read(103, 0xABF3).command(102, 0xF3));
    EXPECT_EQ(autodetect(), 243);
    EXPECT_TRUE(bus.finished());

    // Each word has one pair with unequal bits: the lowest in 0x01 and 0x02, the highest in 0x40,
    // the second in 0xF7. No mask is written then, so the levels in force stay.
    for (int32_t word : {0x01, 0x02, 0x40, 0xF7}) {
        SCOPED_TRACE(word);
        bus.expect(Script().read(103, word));
        EXPECT_EQ(autodetect(), -1);
        EXPECT_TRUE(bus.finished());
    }
}

}  // namespace
}  // namespace tx390::test
