// The conversions between the text language's scales and the chip's 16.16 registers.
#include "command/conversions.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <limits>

namespace tx390::test {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct ScaleCase {
    int32_t x;
    bool keep_sign;
    int32_t fixed;
};

TEST(Conversions, ScaleToFixed) {
    const ScaleCase cases[] = {
        {120000, false, 3145728},  // 48.0
        {5000, false, 131072},
        {1, false, 26},
        {2499, false, 65510},
        {1250, false, 32768},
        {0, true, 0},
        {-5000, true, -131072},
        {-5000, false, 131072},
        {-1, true, -26},
        // From 163840000 on the integer part no longer fits and wraps modulo 2^32.
        {163840000, false, 0},
        {163839999, false, static_cast<int32_t>(0xFFFFFFE6u)},
        {kMax, false, 460420468},
        {-kMax, true, -460420468},
        // The chosen reading of INT32_MIN: magnitude 2147483648, wrapped like any large one.
        {kMin, false, 460420494},
        {kMin, true, -460420494},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << (c.keep_sign ? " keeping the sign" : ""));
        EXPECT_EQ(scale_to_fixed(c.x, c.keep_sign), c.fixed);
    }
}

struct Pair {
    int32_t in;
    int32_t out;
};

TEST(Conversions, FixedToScaleReadsTheUpperHalfUnsigned) {
    const Pair cases[] = {
        {3145728, 120000}, {32768, 1250}, {65536, 2500}, {0, 0},
        {-1, 163840000},   // a negative register shows as a large positive number
        {kMin, 81920000},  // 0x8000 * 2500
        {8192, 312},       // 312.5: the even neighbour
        {24576, 938},      // 937.5: the even neighbour
        {26, 1},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fixed_to_scale(c.in), c.out);
    }
}

TEST(Conversions, RatioToFixed) {
    const Pair cases[] = {
        {1000, 65536},          {1500, 98304},      {-1500, -98304}, {-1, -66}, {1, 66}, {0, 0},
        {32767999, 2147483582},                      // the last value below the wrap
        {32768000, kMin},                            // 32768.0 wraps to the sign bit
        {-32768000, kMin},      {kMax, -996432478},  // wraps silently, without undefined arithmetic
        {kMin, 996432413},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ratio_to_fixed(c.in), c.out);
    }
}

TEST(Conversions, FixedToRatio) {
    const Pair cases[] = {
        {98304, 1500}, {-98304, -1500},   {1, 0},
        {65536, 1000}, {-66, -1},         {4096, 62},  // 62.5: the even neighbour
        {12288, 188},                                  // 187.5: the even neighbour
        {-4096, -62},  {kMin, -32768000}, {kMax, 32768000},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(fixed_to_ratio(c.in), c.out);
    }
}

TEST(Conversions, EveryValueInRangeSurvivesTheRoundTrip) {
    // The fraction's rounding error is far below one count, so a value written and read back is
    // the value itself: a rounding fault anywhere shows here.
    for (int32_t x = 0; x < 163840000; x += 977) {
        ASSERT_EQ(fixed_to_scale(scale_to_fixed(x, false)), x) << x;
    }
    for (int32_t x = -32768000; x < 32768000; x += 331) {
        ASSERT_EQ(fixed_to_ratio(ratio_to_fixed(x)), x) << x;
    }
}

TEST(Conversions, RoundingDoesNotFollowTheThreadsRoundingMode) {
    // An application may leave the FPU in another mode; the chip values must stay the same.
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        EXPECT_EQ(round_half_even(312.5), 312.0);
        EXPECT_EQ(round_half_even(937.5), 938.0);
        EXPECT_EQ(round_half_even(-62.5), -62.0);
        EXPECT_EQ(round_half_even(-65.536), -66.0);
        EXPECT_EQ(fixed_to_scale(8192), 312);
        EXPECT_EQ(fixed_to_ratio(-4096), -62);
        EXPECT_EQ(scale_to_fixed(2499, false), 65510);
        EXPECT_EQ(ratio_to_fixed(-1), -66);
    }
    std::fesetround(saved);
}

}  // namespace
}  // namespace tx390::test
