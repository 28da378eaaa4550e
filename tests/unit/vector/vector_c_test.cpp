// axdrv_c's straight-line moves: the shares of the path velocity and acceleration, and a
// relative move of nothing that sends nothing.
#include <cmath>
#include <cstdint>
#include <limits>

#include "motion/vector.h"
#include "vector_fixture.h"

namespace tx390::test {
namespace {

struct ShareCase {
    int32_t d1, d2, velocity, acceleration;
    int32_t v1, a1, v2, a2;
};

TEST_F(Vector, RelativeMoveSharesThePathValuesAndStartsBothAxesWithMask255) {
    const ShareCase cases[] = {
        {30000, 40000, 5000, 1000, 3000, 600, 4000, 800},
        // The shares are never negative; the direction comes from the targets.
        {-30000, 40000, 5000, 1000, 3000, 600, 4000, 800},
        {30000, -40000, 5000, -1000, 3000, 600, 4000, 800},
        {3, 0, 5, 5, 5, 5, 0, 0},
        // 5000 * 1 / sqrt(2) = 3535.53...; 1000 / sqrt(2) = 707.106...
        {150000, 150000, 5000, 1000, 3536, 707, 3536, 707},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d1 << ", " << c.d2);
        reset_state();
        Script s;
        s.select(1).read(74, 100).select(2).read(74, -200);
        settings(s, 1, c.v1, c.a1);
        settings(s, 2, c.v2, c.a2);
        load(s, -200 + c.d2).select(1);
        load(s, 100 + c.d1).command(91, 255);
        bus.expect(s);
        VectorR(1, 2, c.d1, c.d2, c.velocity, c.acceleration);
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(lib().CurrentAxis, 1);
    }
}

TEST_F(Vector, RelativeMoveOfNothingSendsNothing) {
    lib().CurrentAxis = 3;
    bus.expect(Script());
    VectorR(1, 2, 0, 0, 5000, 1000);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, 3);
}

}  // namespace
}  // namespace tx390::test
