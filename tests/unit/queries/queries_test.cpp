// Position and status queries: their exchanges with the chip, the select cache, the measured
// velocity's arithmetic and get_pos4's axis handling.
#include <cstdint>

#include "base/generation.h"
#include "command/velocity.h"
#include "queries_fixture.h"

namespace tx390::test {
namespace {

TEST_F(Queries, EachQuerySelectsOnceThenUsesItsOwnOpcode) {
    bus.expect(Script().select(3).read(55, -123456).read(96, -200).read(49, 0xFF38));
    EXPECT_EQ(get_pos(3), -123456);
    // axdrv_a reads the position error as an unsigned word.
    EXPECT_EQ(get_PosErr(3), kGeneration == Generation::A ? 65336 : -200);
    EXPECT_EQ(get_stat(3), 65336);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 3);

    // axdrv_a's chip protocol refuses opcode 77: nothing is written, the checksum is still read.
    Script s;
    s.select(2);
    for (const int32_t position : {-123456, INT32_MAX}) {
        if (kGeneration == Generation::A) {
            s.ready().ready().in(Port::Data, 0x12).in(Port::Data, 0x34);
        } else {
            s.command(77, position);
        }
    }
    bus.expect(s);
    set_pos(2, -123456);
    set_pos(2, INT32_MAX);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Queries, SelectsOnlyWhenTheAxisChanges) {
    bus.expect(Script()
                   .select(1)
                   .read(55, 10)
                   .read(55, 11)
                   .select(2)
                   .read(55, 20)
                   .select(1)
                   .read(55, 12)
                   .select(2)
                   .read(49, 7));
    EXPECT_EQ(get_pos(1), 10);
    EXPECT_EQ(get_pos(1 + 256), 11);  // only the low byte names the axis
    EXPECT_EQ(get_pos(2), 20);
    EXPECT_EQ(get_pos(1), 12);
    EXPECT_EQ(get_stat(2), 7);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Queries, AxisOutsideTheInstalledOnesAnswers0AndReadsNothing) {
    // The refused select forgets the cache; the read must not answer the chip's axis 1.
    lib().InstalledAxes = 2;
    bus.expect(Script().select(1).read(55, 5));
    EXPECT_EQ(get_pos(1), 5);
    EXPECT_EQ(get_pos(3), 0);
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
    EXPECT_EQ(get_ErrorStatus(), 51);
    // 255 with nothing selected is no axis either, and so are 0 and 9.
    for (const int32_t axis : {255, 0, 9}) {
        EXPECT_EQ(get_pos(axis), 0);
        EXPECT_EQ(get_PosErr(axis), 0);
        EXPECT_EQ(get_stat(axis), 0);
    }
    EXPECT_TRUE(bus.finished());
    // The next call starts with the chip reachable again.
    bus.expect(Script().select(2).read(55, 8));
    EXPECT_EQ(get_pos(2), 8);
    EXPECT_TRUE(bus.finished());
}

TEST_F(Queries, PositionErrorAndStatusWordShapeTheSameBytesDifferently) {
    bus.expect(Script().select(1).read(96, 0xFF38).read(49, 0xFF38).read(96, 0x7FFF).read(49, 0));
    EXPECT_EQ(get_PosErr(1), kGeneration == Generation::A ? 65336 : -200);
    EXPECT_EQ(get_stat(1), 65336);
    EXPECT_EQ(get_PosErr(1), 32767);
    EXPECT_EQ(get_stat(1), 0);
    EXPECT_TRUE(bus.finished());
}

TEST(MeasuredVelocity, RoundsHalvesToEvenAndSaturates) {
    const struct {
        int32_t dp, dt, expected;
    } cases[] = {
        {1, 8, 312},     // 312.5
        {3, 8, 938},     // 937.5
        {5, 8, 1562},    // 1562.5
        {-1, 8, -312},   // -312.5
        {-3, 8, -938},   // -937.5
        {1, 3, 833},     // 833.33
        {2, 3, 1667},    // 1666.67
        {-2, 3, -1667},  // -1666.67
        {100, -10, -25000},
        {0, 1, 0},
        {0, 0, 0},
        {123456, 0, 0},
        {INT32_MIN, 0, 0},
        // Past the 32-bit range the result saturates instead of wrapping.
        {858993, 1, 2147482500},
        {858994, 1, INT32_MAX},
        {-858994, 1, INT32_MIN},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MIN, 1, INT32_MIN},
        {INT32_MIN, -1, INT32_MAX},
        {INT32_MAX, INT32_MAX, 2500},
        {1, INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velocity_from_samples(c.dp, c.dt), c.expected) << c.dp << " / " << c.dt;
    }
}

TEST_F(Queries, GetPos4SelectsEveryAxisAfresh) {
    lib().CurrentAxis = 1;  // the cache is not consulted
    bus.expect(Script()
                   .select(1)
                   .read(55, 11)
                   .select(2)
                   .read(55, -22)
                   .select(3)
                   .read(55, 33)
                   .select(4)
                   .read(55, INT32_MIN));
    int32_t positions[4] = {7, 7, 7, 7};
    get_pos4(positions);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(positions[0], 11);
    EXPECT_EQ(positions[1], -22);
    EXPECT_EQ(positions[2], 33);
    EXPECT_EQ(positions[3], INT32_MIN);
    EXPECT_EQ(lib().CurrentAxis, 4);
}

TEST_F(Queries, GetPos4WithFewerAxes) {
    const struct {
        uint8_t installed;
        Script script;
        int32_t expected[4];
    } cases[] = {
        // Two axes: the last two places keep what the caller had there.
        {2, Script().select(1).read(55, 1).select(2).read(55, 2), {1, 2, 7, 7}},
        // One axis: axis 2 is not read (axis 1 would answer in its place); its place is 0.
        {1, Script().select(1).read(55, 1), {1, 0, 7, 7}},
        // Three axes: the same for axis 4 behind axis 3.
        {3,
         Script().select(1).read(55, 1).select(2).read(55, 2).select(3).read(55, 3),
         {1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.installed));
        lib().InstalledAxes = c.installed;
        bus.expect(c.script);
        int32_t positions[4] = {7, 7, 7, 7};
        get_pos4(positions);
        EXPECT_TRUE(bus.finished());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(positions[i], c.expected[i]) << i;
        EXPECT_EQ(get_ErrorStatus(), 0) << "a board with fewer axes is no error";
    }
}

TEST_F(Queries, GetPos4WithoutAnArrayDoesNothing) {
    lib().CurrentAxis = 2;
    bus.expect(Script());
    get_pos4(nullptr);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 2);
}

}  // namespace
}  // namespace tx390::test
