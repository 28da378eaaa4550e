// Decimal text of integers as the trace lines and the reports spell them.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tx390::test {
namespace {

template <typename T>
std::string decimal(T v) {
    // Twenty characters is the longest text these tests produce: the int64_t minimum with its
    // sign, and the uint64_t maximum without one.
    char text[kDecimalMax + 1];
    char* const end = put_decimal(text, v);
    EXPECT_LE(end - text, static_cast<std::ptrdiff_t>(kDecimalMax));
    // Builds the string from the range [text, end), so the length comes from the returned pointer
    // and no terminating zero is needed.
    return {text, end};
}

TEST(Decimal, SignedValuesAcrossTheRange) {
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {-1, "-1"},
        {-50000, "-50000"},
        {1000000007, "1000000007"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal(c.value), c.text) << c.value;
}

TEST(Decimal, NarrowAndUnsignedTypes) {
    EXPECT_EQ(decimal(std::numeric_limits<int32_t>::min()), "-2147483648");
    // Passed through int64_t, this value would come out as -1.
    EXPECT_EQ(decimal(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(decimal(uint16_t{528}), "528");
    // uint8_t is usually a character type, yet 255 must give three digits.
    EXPECT_EQ(decimal(uint8_t{255}), "255");
}

}  // namespace
}  // namespace tx390::test
