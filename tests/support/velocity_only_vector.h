// The straight-line moves of the two older generations (axdrv_b's VectorA and VectorR, axdrv_a's
// VectorA_12 and VectorR_12) share one behaviour: only the velocity is shared out, each share
// keeps the sign of its distance and is computed in double precision, and both axes start with
// the closing command 91 and the mask 3. The cases and the exchange after the target reads are
// kept here once for both test binaries.
#pragma once

#include <cmath>
#include <cstdint>

#include "scripted_bus.h"

namespace tx390::test {

// What the "SV:" row sends for a velocity, worked out here independently of the library: the
// sign is dropped, then (|x| div 2500) * 65536 + round((|x| mod 2500) / 2500 * 65536).
inline int32_t sv_fixed(int64_t x) {
    const int64_t m = x < 0 ? -x : x;
    const auto fraction = static_cast<int64_t>(std::nearbyint(double(m % 2500) / 2500 * 65536));
    return static_cast<int32_t>(static_cast<uint32_t>((m / 2500) * 65536 + fraction));
}

struct VelocityShareCase {
    const char* what;
    int32_t d1, d2, velocity;
    int32_t share1, share2;  // signed, as the "SV:" row receives them
};

inline constexpr VelocityShareCase kVelocityShareCases[] = {
    {"3-4-5 path, the first distance negative", -30000, 40000, 5000, -3000, 4000},
    {"both distances negative", -30000, -40000, 5000, -3000, -4000},
    {"a negative velocity turns the signs", 30000, 40000, -5000, -3000, -4000},
    {"one axis alone gets the whole velocity", 3, 0, 5, 5, 0},
    // The path length is 150000 * sqrt(2), far beyond 32-bit squares; 5000 / sqrt(2) = 3535.53.
    {"150000 each, without overflow", 150000, 150000, 5000, 3536, 3536},
    // Exactly 901567621.49999995 for axis 1; in double precision the product comes out as
    // 901567621.5, which goes to the even neighbour. Extended precision would give 901567621.
    {"double precision, not extended", 697272, 496308, 1106630974, 901567622, 641722632},
};

// The exchange after both target reads (axis2 is selected by then): the "SV:" runs for axis1 and
// axis2, each selecting its axis and closing with 26, then axis2 loaded, axis1 selected and
// loaded, and both started with 91 and the mask 3. No "SA:" row runs.
inline Script& velocity_only_start(Script& s, int axis1, int axis2, int32_t share1, int32_t share2,
                                   int32_t target1, int32_t target2) {
    s.select(axis1).command(17, sv_fixed(share1)).command(26, 0);
    s.select(axis2).command(17, sv_fixed(share2)).command(26, 0);
    s.command(16, target2).command(51, 0);
    s.select(axis1).command(16, target1).command(51, 0);
    return s.command(91, 3);
}

}  // namespace tx390::test
