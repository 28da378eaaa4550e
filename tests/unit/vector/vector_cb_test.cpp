// The straight-line moves as axdrv_c and axdrv_b make them alike: where the targets are measured
// from, the select cache, 32-bit distances, equal axes, an axis the board lacks, the clamp of the
// shares.
#include <cstdint>
#include <limits>
#include <utility>

#include "vector_fixture.h"

namespace tx390::test {
namespace {

TEST_F(Vector, AbsoluteMoveMeasuresFromTheTargetsAndUsesTheSelectCacheForAxis1Only) {
    lib().CurrentAxis = 3;
    Script s;
    s.read(74, 1000).select(4).read(74, 2000);
    settings(s, 3, 3000, 600);
    settings(s, 4, 4000, 800);
    load(s, 42000).select(3);
    load(s, 31000).command(91, kClosingMask);
    bus.expect(s);
    move_vector_a(3, 4, 31000, 42000, 5000, 1000);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Vector, AbsoluteMoveToThePresentTargetsReturnsAfterTheSelectsAndReads) {
    lib().CurrentAxis = 1;
    bus.expect(Script().read(74, 1000).select(2).read(74, -5));
    move_vector_a(1, 2, 1000, -5, 5000, 1000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 2);

    // A busy chip refuses axis 1 while the cache names axis 2: the move stops there, before a
    // read of axis 2's target could stand in for axis 1's.
    bus.expect(Script().not_ready(kReadyPollLimit));
    move_vector_a(1, 2, 1000, -5, 5000, 1000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 50);
}

TEST_F(Vector, DistanceFromTheTargetWrapsIn32Bits) {
    // INT32_MIN - 1 wraps to INT32_MAX: one axis alone, so its share is the whole path value.
    Script s;
    s.select(1).read(74, 1).select(2).read(74, 0);
    settings(s, 1, 5000, 1000);
    settings(s, 2, 0, 0);
    load(s, 0).select(1);
    load(s, INT32_MIN).command(91, kClosingMask);
    bus.expect(s);
    move_vector_a(1, 2, INT32_MIN, 0, 5000, 1000);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Vector, EqualAxesRunTheWholeSequenceOnTheOneAxis) {
    // Not checked: both settings go to axis 2 (the second ones stay) and both loads, so the
    // axis aims at the first target, loaded last.
    Script s;
    s.select(2).read(74, 10).select(2).read(74, 10);
    settings(s, 0, 3000, 600);
    settings(s, 0, 4000, 800);
    load(s, 410).select(2);
    load(s, 310).command(91, kClosingMask);
    bus.expect(s);
    move_vector_r(2, 2, 300, 400, 5000, 1000);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Vector, AnAxisTheBoardLacksStopsTheMoveBeforeAnythingIsSent) {
    lib().InstalledAxes = 2;
    lib().CurrentAxis = 1;
    for (const auto& [axis1, axis2] : {std::pair{1, 3}, {3, 1}, {0, 2}, {2, 255}}) {
        SCOPED_TRACE(testing::Message() << axis1 << ", " << axis2);
        bus.expect(Script());
        move_vector_r(axis1, axis2, 300, 400, 5000, 1000);
        move_vector_a(axis1, axis2, 300, 400, 5000, 1000);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(get_ErrorStatus(), 51);
    }
}

TEST_F(Vector, MostNegativePathValuesGiveSharesClampedToInt32Max) {
    struct Case {
        int32_t d1, d2;
        int32_t v1, v2;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // 2^31 * 3/5 = 1288490188.8 and 2^31 * 4/5 = 1717986918.4 fit; 2^31 itself does not.
    const Case cases[] = {{1000, 0, kMax, 0}, {0, -7, 0, kMax}, {3, 4, 1288490189, 1717986918}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d1 << ", " << c.d2);
        reset_state();
        Script s;
        s.select(1).read(74, 0).select(2).read(74, 0);
        settings(s, 1, c.v1, c.v1);
        settings(s, 2, c.v2, c.v2);
        load(s, c.d2).select(1);
        load(s, c.d1).command(91, kClosingMask);
        bus.expect(s);
        move_vector_r(1, 2, c.d1, c.d2, INT32_MIN, INT32_MIN);
        EXPECT_TRUE(bus.finished());
    }
}

}  // namespace
}  // namespace tx390::test
