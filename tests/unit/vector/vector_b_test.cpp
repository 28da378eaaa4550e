// axdrv_b's straight-line moves: five arguments, the velocity shared out alone in double
// precision, closing mask 3, and the zero test of VectorR after its selects and target reads.
#include <cstdint>

#include "library_fixture.h"
#include "motion/vector.h"
#include "velocity_only_vector.h"

namespace tx390::test {
namespace {

class VectorB : public LibraryTest {};

TEST_F(VectorB, RelativeMoveSharesTheVelocityAloneAndStartsWithMask3) {
    for (const VelocityShareCase& c : kVelocityShareCases) {
        SCOPED_TRACE(c.what);
        reset_state();
        Script s;
        s.select(1).read(74, 100).select(2).read(74, -200);
        velocity_only_start(s, 1, 2, c.share1, c.share2, 100 + c.d1, -200 + c.d2);
        bus.expect(s);
        VectorR(1, 2, c.d1, c.d2, c.velocity);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().CurrentAxis, 1);
    }
}

TEST_F(VectorB, AbsoluteMoveMeasuresFromTheTargetsOfTheAxesItIsGiven) {
    for (const VelocityShareCase& c : kVelocityShareCases) {
        SCOPED_TRACE(c.what);
        lib().CurrentAxis = 3;  // axis1 needs no select, axis2 is selected always
        Script s;
        s.read(74, 1000).select(4).read(74, 2000);
        velocity_only_start(s, 3, 4, c.share1, c.share2, 1000 + c.d1, 2000 + c.d2);
        bus.expect(s);
        VectorA(3, 4, 1000 + c.d1, 2000 + c.d2, c.velocity);
        EXPECT_TRUE(bus.finished());
    }
}

TEST(VectorSharesB, KeepTheSignOfTheirDistance) {
    // The chip cannot show it ("SV:" drops the sign); the shares handed to "SV:" do.
    for (const VelocityShareCase& c : kVelocityShareCases) {
        SCOPED_TRACE(c.what);
        const long double length = path_length(kVelocityOnlyStyle, c.d1, c.d2);
        EXPECT_EQ(vector_share(kVelocityOnlyStyle, c.velocity, c.d1, length), c.share1);
        EXPECT_EQ(vector_share(kVelocityOnlyStyle, c.velocity, c.d2, length), c.share2);
    }
}

TEST_F(VectorB, MoveOfNothingStillSelectsBothAxesAndReadsTheirTargets) {
    lib().CurrentAxis = 1;
    bus.expect(Script().read(74, 100).select(2).read(74, 200));
    VectorR(1, 2, 0, 0, 5000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 2);

    bus.expect(Script().select(1).read(74, 100).select(2).read(74, 200));
    VectorA(1, 2, 100, 200, 5000);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
