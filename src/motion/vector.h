// The straight-line move of two axes, shared by every generation's vector exports, and the loading
// of one axis's target that the point-to-point moves use as well.
#pragma once

#include <cstdint>

#include "base/rounding.h"
#include "base/wrapping.h"

namespace tx390 {

// Loads the selected axis with a new target: the target write, then opcode 51.
void load_axis(int32_t target);

// What the generations' vector moves differ in.
struct VectorStyle {
    // Path length and shares in extended precision (long double); otherwise in double.
    bool extended = true;
    // Shares made non-negative; otherwise a share has the sign of its distance.
    bool absolute_shares = true;
    // The acceleration is shared out too and set with the "SA:" row.
    bool sets_acceleration = true;
    // A relative move with both distances 0 returns before anything is sent; otherwise after
    // both selections and target reads.
    bool zero_test_first = true;
    // The mask of the closing command 91.
    uint8_t closing_mask = 255;
};

// The older generations' style: velocity only, signed shares in double precision, closing mask 3,
// and a relative move of nothing still makes its selections and target reads.
inline constexpr VectorStyle kVelocityOnlyStyle{.extended = false,
                                                .absolute_shares = false,
                                                .sets_acceleration = false,
                                                .zero_test_first = false,
                                                .closing_mask = 3};

// Path length sqrt(d1^2 + d2^2), computed in the style's precision; the distances are converted
// before squaring, so no integer overflow.
long double path_length(const VectorStyle& style, int32_t d1, int32_t d2);

// One axis's share (x / length) * d, rounded half to even. Its magnitude is clamped to INT32_MAX
// before the conversion: a path value of -2147483648 would otherwise give a share of 2147483648,
// which has no 32-bit form (and converting it would be undefined).
int32_t vector_share(const VectorStyle& style, int32_t x, int32_t d, long double length);

// VectorA: axis1 and axis2 to position1 and position2 along the straight line.
void vector_absolute(const VectorStyle& style, uint8_t axis1, uint8_t axis2, int32_t position1,
                     int32_t position2, int32_t velocity, int32_t acceleration);
// VectorR: both axes by their distances from their present targets.
void vector_relative(const VectorStyle& style, uint8_t axis1, uint8_t axis2, int32_t distance1,
                     int32_t distance2, int32_t velocity, int32_t acceleration);

}  // namespace tx390
