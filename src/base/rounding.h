// Rounding to the nearest integer with ties to the even neighbour, as the board's values are
// rounded everywhere. Written out rather than left to nearbyint, so that a calling program that
// changes the floating-point rounding mode gets the same chip values.
#pragma once

#include <cmath>
#include <concepts>

namespace tx390 {

template <std::floating_point T>
T round_half_even(T x) {
    const T below = std::floor(x);
    const T fraction = x - below;  // exact: x and its floor share the scale
    if (fraction < T(0.5)) return below;
    if (fraction > T(0.5)) return below + 1;
    return std::fmod(below, T(2)) == 0 ? below : below + 1;
}

}  // namespace tx390
