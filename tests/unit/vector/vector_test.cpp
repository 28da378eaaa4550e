// The core that every generation's straight-line moves run through: rounding, the shares and the
// path length in either precision, and the older generations' style of the sequence.
#include "motion/vector.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "library_fixture.h"
#include "velocity_only_vector.h"

namespace tx390::test {
namespace {

TEST(VectorRounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        long double x, rounded;
    };
    const Case cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {2.4999L, 2},
        {2.5000001L, 3},
        {-2.5000001L, -3},
        {7, 7},
        {-7, -7},
        {0.49L, 0},
        {1e18L + 0.5L, 1e18L},
        {1e18L + 1.5L, 1e18L + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.x));
        EXPECT_EQ(round_half_even(c.x), c.rounded);
    }
}

TEST(VectorShares, ClampAndSignFollowTheStyle) {
    constexpr VectorStyle kUnsigned{};
    constexpr VectorStyle kSigned{.extended = false, .absolute_shares = false};
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(vector_share(kUnsigned, INT32_MIN, 1000, 1000), kMax);
    EXPECT_EQ(vector_share(kSigned, INT32_MIN, 1000, 1000), -kMax);
    EXPECT_EQ(vector_share(kSigned, INT32_MIN, -1000, 1000), kMax);
    EXPECT_EQ(vector_share(kSigned, kMax, -1000, 1000), -kMax);
    EXPECT_EQ(vector_share(kSigned, 5000, -30000, 50000), -3000);
    EXPECT_EQ(vector_share(kUnsigned, 5000, -30000, 50000), 3000);
    // An axis that does not move gets 0, even from a zero-length path.
    EXPECT_EQ(vector_share(kUnsigned, 5000, 0, 0), 0);
    EXPECT_EQ(vector_share(kSigned, 5000, 0, 0), 0);
}

TEST(VectorShares, PathLengthConvertsBeforeSquaring) {
    constexpr VectorStyle kDouble{.extended = false};
    for (const VectorStyle& style : {VectorStyle{}, kDouble}) {
        EXPECT_NEAR(static_cast<double>(path_length(style, 150000, 150000)),
                    150000 * std::sqrt(2.0), 1e-6);
        EXPECT_EQ(path_length(style, INT32_MIN, 0), 2147483648.0L);
        EXPECT_EQ(path_length(style, -30000, 40000), 50000);
    }
}

// The older generations' style (velocity only, signed shares, late zero test, mask 3) run
// through the same core.
class VectorOlderStyle : public LibraryTest {
  protected:
    static constexpr VectorStyle kStyle{.extended = false,
                                        .absolute_shares = false,
                                        .sets_acceleration = false,
                                        .zero_test_first = false,
                                        .closing_mask = 3};
};

TEST_F(VectorOlderStyle, VelocityOnlyAndClosingMask3) {
    Script s;
    s.select(1).read(74, 100).select(2).read(74, 200);
    // The share of axis 1 is -3000; the "SV:" row drops the sign.
    s.select(1).command(17, sv_fixed(3000)).command(26, 0);
    s.select(2).command(17, sv_fixed(4000)).command(26, 0);
    s.command(16, 40200).command(51, 0).select(1);
    s.command(16, -29900).command(51, 0).command(91, 3);
    bus.expect(s);
    vector_relative(kStyle, 1, 2, -30000, 40000, 5000, 1000);
    EXPECT_TRUE(bus.finished());
}

TEST_F(VectorOlderStyle, RelativeMoveOfNothingStillSelectsAndReads) {
    bus.expect(Script().select(1).read(74, 100).select(2).read(74, 200));
    vector_relative(kStyle, 1, 2, 0, 0, 5000, 0);
    EXPECT_TRUE(bus.finished());
}

}  // namespace
}  // namespace tx390::test
