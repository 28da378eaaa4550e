// Point-to-point moves and the motion test, byte by byte on the scripted bus.
#include <cstdint>

#include "base/generation.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

Script& load_target(Script& s, int32_t target) {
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
        load_target(s, 5000).command(26, 0);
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
        for (int i = 1; i <= installed; ++i) load_target(s.select(i), 1000);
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
    load_target(s, 5100).command(26, 0);
    s.read(74, 5100);  // the first move's target, reached or not
    load_target(s, 5200).command(26, 0);
    // Targets wrap in 32 bits.
    s.read(74, INT32_MAX);
    load_target(s, INT32_MIN).command(26, 0);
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
    for (int i = 1; i <= 3; ++i)
        load_target(s.select(i).read(74, targets[i - 1]), targets[i - 1] + 7);
    s.command(91, 15);
    bus.expect(s);
    MoveR(0, 7);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Moves, FixedAxisMovesSelectAxis1WhenNeededTheOthersAlwaysAndCloseWithTheirMask) {
    lib().CurrentAxis = 1;
    Script s;
    load_target(s, 10);
    load_target(s.select(2), 20).command(91, 3);
    bus.expect(s);
    MoveA_12(10, 20);
    EXPECT_TRUE(bus.finished());

    // Axis 2 is selected now: axis 1 needs its select; axis 2 is selected again regardless.
    s = Script();
    load_target(s.select(1), 1);
    load_target(s.select(2), 2);
    load_target(s.select(3), 3).command(91, 7);
    bus.expect(s);
    MoveA_123(1, 2, 3);
    EXPECT_TRUE(bus.finished());

    s = Script();
    load_target(s.select(1).read(74, 100), 105);
    load_target(s.select(2).read(74, 200), 194).command(91, 3);
    bus.expect(s);
    MoveR_12(5, -6);
    EXPECT_TRUE(bus.finished());

    s = Script();
    load_target(s.select(1).read(74, 100), 101);
    load_target(s.select(2).read(74, 200), 202);
    load_target(s.select(3).read(74, 300), 303).command(91, 7);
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
    load_target(s.select(2), 20).command(91, 3);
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
    load_target(s.select(1), 1);
    bus.expect(s);
    MoveA_123(1, 2, 3);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
    EXPECT_EQ(get_ErrorStatus(), 51);
}

// `moving` answers 1 while bit 10 of the status word is set, in axdrv_b while it is clear, and
// in axdrv_a while bit 0 is clear, whatever bit 10 holds.
TEST_F(Moves, MovingSelectsAlwaysAndAnswersBit10) {
    struct Case {
        int32_t status;
        int32_t c, b, a;  // the answer of each generation
    };
    const Case cases[] = {
        {0x0400, 1, 0, 1}, {0xFBFF, 0, 1, 0}, {0xFFFF, 1, 0, 0}, {0x0000, 0, 1, 1},
        {0x0001, 0, 1, 0}, {0x0401, 1, 0, 0}, {0xFFFE, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const int32_t answer = kGeneration == Generation::C   ? c.c
                               : kGeneration == Generation::B ? c.b
                                                              : c.a;
        for (int axis : {2, 3}) {
            lib().CurrentAxis = static_cast<uint8_t>(axis);  // selected again all the same
            bus.expect(Script().select(axis).read(49, c.status));
            EXPECT_EQ(moving(axis), answer);
            EXPECT_TRUE(bus.finished());
        }
    }
}

}  // namespace
}  // namespace tx390::test
