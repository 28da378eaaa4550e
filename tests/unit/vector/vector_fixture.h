// The fixture of the straight-line moves of axdrv_c and axdrv_b, which share their sequence: the
// settings each axis gets, the loading, and each generation's exports called alike.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/generation.h"
#include "library_fixture.h"

namespace tx390::test {

// The chip's fixed-point form of a velocity or acceleration, worked out here independently:
// (|x| div 2500) * 65536 + round((|x| mod 2500) / 2500 * 65536), negated for "SA:" when x < 0.
inline int32_t fixed(int64_t x, bool keep_sign) {
    const int64_t m = x < 0 ? -x : x;
    const auto fraction = static_cast<int64_t>(std::nearbyint(double(m % 2500) / 2500 * 65536));
    auto v = static_cast<uint32_t>((m / 2500) * 65536 + fraction);
    if (keep_sign && x < 0) v = 0u - v;
    return static_cast<int32_t>(v);
}

// The "SV:" and "SA:" runs for one axis: selected when the cache differs, then the value and
// the single-axis closing command. axdrv_b shares out the velocity alone: no "SA:" run.
inline Script& settings(Script& s, int select_axis, int32_t velocity, int32_t acceleration) {
    if (select_axis) s.select(select_axis);
    s.command(17, fixed(velocity, false)).command(26, 0);
    if (kGeneration == Generation::B) return s;
    return s.command(18, fixed(acceleration, true)).command(26, 0);
}

inline Script& load(Script& s, int32_t target) {
    return s.command(16, target).command(51, 0);
}

// The mask of the closing command 91 that starts both axes.
inline constexpr int32_t kClosingMask = kGeneration == Generation::B ? 3 : 255;

// VectorA and VectorR as each generation exports them: axdrv_b's take no acceleration. The
// arguments are a template's so that only the generation's own call is compiled.
template <typename I>
void move_vector_a(I axis1, I axis2, I position1, I position2, I velocity, I acceleration) {
    if constexpr (kGeneration == Generation::B) {
        VectorA(axis1, axis2, position1, position2, velocity);
    } else {
        VectorA(axis1, axis2, position1, position2, velocity, acceleration);
    }
}
template <typename I>
void move_vector_r(I axis1, I axis2, I distance1, I distance2, I velocity, I acceleration) {
    if constexpr (kGeneration == Generation::B) {
        VectorR(axis1, axis2, distance1, distance2, velocity);
    } else {
        VectorR(axis1, axis2, distance1, distance2, velocity, acceleration);
    }
}

class Vector : public LibraryTest {};

}  // namespace tx390::test
