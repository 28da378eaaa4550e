/*
 * Splits each value into a whole part and a fraction, scales them separately and rounds only the
 * fraction. The functions share no state, so they can be called in any order.
 */
#include "command/conversions.h"

#include <cmath>

namespace tx390 {

namespace {

constexpr double kOne = 65536.0;  // 1.0 in 16.16 fixed point

// Wraps a 64-bit intermediate to the 32-bit register value (two's complement, modulo 2^32).
int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

int32_t scale_to_fixed(int32_t x, bool keep_sign) {
    const int64_t magnitude = x < 0 ? -static_cast<int64_t>(x) : static_cast<int64_t>(x);
    const int64_t q = magnitude / kCountsScale;
    const int64_t r = magnitude % kCountsScale;
    // For x = 3750, q is 1, r is 1250 and f is 32768, giving 98304. The largest remainder, 2499,
    // gives 65510, so f never carries into the whole part.
    const auto f =
        static_cast<int64_t>(round_half_even(static_cast<double>(r) / kCountsScale * kOne));
    auto v = static_cast<uint32_t>(q * 65536 + f);
    // Negating as unsigned wraps instead of overflowing; without keep_sign, -3750 gives the same
    // 98304 as 3750.
    if (keep_sign && x < 0) v = 0u - v;
    return static_cast<int32_t>(v);
}

int32_t fixed_to_scale(int32_t w) {
    const auto bits = static_cast<uint32_t>(w);
    const int64_t hi = bits >> 16;
    const int64_t lo = bits & 0xFFFFu;
    // Here the fraction can round up to a full 2500 (lo = 65535), so it must be added to the whole
    // part; the largest sum, 163840000, still fits 32 bits.
    const auto fraction =
        static_cast<int64_t>(round_half_even(static_cast<double>(lo) * kCountsScale / kOne));
    return static_cast<int32_t>(hi * kCountsScale + fraction);
}

int32_t ratio_to_fixed(int32_t x) {
    const double y = x * 0.001;
    const double t = std::trunc(y);
    // Truncation leaves the fraction with the sign of x: -1500 splits into -1 and -0.5, giving
    // -65536 - 32768 = -98304.
    const auto f = static_cast<int64_t>(round_half_even((y - t) * kOne));
    return wrap32(static_cast<int64_t>(t) * 65536 + f);
}

int32_t fixed_to_ratio(int32_t w) {
    const int32_t t = w / 65536;  // integer division truncates toward zero
    // The remainder keeps the sign of w: -98304 gives t = -1 and r = -32768, hence -500 - 1000 =
    // -1500.
    const int32_t r = w - t * 65536;
    const auto fraction = static_cast<int32_t>(round_half_even(r / kOne * kRatioScale));
    return fraction + t * kRatioScale;
}

}  // namespace tx390
