// Conversions between the text language's scales and the chip's 16.16 fixed-point registers.
// Velocities and accelerations are shown as 2500 times the register value (the chip counts 2500
// ticks a second), ratios as 1000 times.
#pragma once

#include <cstdint>

#include "base/rounding.h"

namespace tx390 {

inline constexpr int32_t kCountsScale = 2500;
inline constexpr int32_t kRatioScale = 1000;

// x / 2500 as a 16.16 register value. The sign is dropped unless keep_sign. Magnitudes from
// 163840000 on no longer fit the 16-bit integer part and wrap modulo 2^32. INT32_MIN has no
// signed 32-bit magnitude: it is taken as 2147483648 (computed in 64 bits) and wraps like any
// other large magnitude.
int32_t scale_to_fixed(int32_t x, bool keep_sign);

// A 16.16 register value times 2500, the upper half read as unsigned: a negative register value
// shows as a large positive number (at most 163840000).
int32_t fixed_to_scale(int32_t w);

// x / 1000 as a 16.16 register value, truncated integer part plus rounded fraction; values
// outside -32768000 to 32767999 wrap modulo 2^32.
int32_t ratio_to_fixed(int32_t x);

// A signed 16.16 register value times 1000.
int32_t fixed_to_ratio(int32_t w);

}  // namespace tx390
