// axdrv_a's straight-line moves on axes 1 and 2, velocity first: the velocity shared out alone in
// double precision, closing mask 3, and both zero tests after the selects and target reads.
#include <cstdint>

#include "library_fixture.h"
#include "velocity_only_vector.h"

namespace tx390::test {
namespace {

class Vector12A : public LibraryTest {};

TEST_F(Vector12A, RelativeMoveSharesTheVelocityAloneAndStartsWithMask3) {
    for (const VelocityShareCase& c : kVelocityShareCases) {
        SCOPED_TRACE(c.what);
        reset_state();
        Script s;
        s.select(1).read(74, 100).select(2).read(74, -200);
        velocity_only_start(s, 1, 2, c.share1, c.share2, 100 + c.d1, -200 + c.d2);
        bus.expect(s);
        VectorR_12(c.velocity, c.d1, c.d2);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().CurrentAxis, 1);
    }
}

TEST_F(Vector12A, AbsoluteMoveMeasuresFromTheTargetsAndSkipsOnlyAxis1sSelect) {
    for (const VelocityShareCase& c : kVelocityShareCases) {
        SCOPED_TRACE(c.what);
        lib().CurrentAxis = 1;  // left so by the previous case
        Script s;
        s.read(74, 1000).select(2).read(74, 2000);
        velocity_only_start(s, 1, 2, c.share1, c.share2, 1000 + c.d1, 2000 + c.d2);
        bus.expect(s);
        VectorA_12(c.velocity, 1000 + c.d1, 2000 + c.d2);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Vector12A, MoveOfNothingStillSelectsBothAxesAndReadsTheirTargets) {
    bus.expect(Script().select(1).read(74, 100).select(2).read(74, 200));
    VectorR_12(5000, 0, 0);
    EXPECT_TRUE(bus.finished());

    lib().CurrentAxis = 1;
    bus.expect(Script().read(74, 100).select(2).read(74, 200));
    VectorA_12(5000, 100, 200);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 2);
}

TEST_F(Vector12A, WithOneAxisInstalledNothingIsSent) {
    // Axis 2 is missing: its target read, setting and load would all go to axis 1.
    lib().InstalledAxes = 1;
    bus.expect(Script());
    VectorR_12(5000, 30, 40);
    VectorA_12(5000, 30, 40);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
