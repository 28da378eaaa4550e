// The velocity the chip's position and time counter measure.
#include "command/velocity.h"

#include <cstdint>
#include <limits>

#include "base/generation.h"
#include "base/rounding.h"
#include "base/wrapping.h"
#include "chip/opcodes.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

// The chip's time counter runs at 2500 ticks a second.
constexpr double kVelocityScale = 2500.0;

}  // namespace

int32_t velocity_from_samples(int32_t dp, int32_t dt) {
    // A time counter that did not move (no board answering, every read alike) measures nothing:
    // answer 0 instead of dividing by zero.
    if (dt == 0) return 0;
    const double v =
        round_half_even(static_cast<double>(dp) / static_cast<double>(dt) * kVelocityScale);
    // |dp| up to 2^31 per tick is far outside 32 bits; saturate rather than convert out of range.
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(kMin)) return kMin;
    if (v >= static_cast<double>(kMax)) return kMax;
    return static_cast<int32_t>(v);
}

int32_t measured_velocity(uint8_t axis) {
    select_if_needed(axis);
    const int32_t p1 = get_qmc(kActualPosition);
    const int32_t t1 = get_qmc(kTimeCounter);
    delay_ms(kTraits.velocity_sample_pause_ms);
    const int32_t p2 = get_qmc(kActualPosition);
    const int32_t t2 = get_qmc(kTimeCounter);
    // A sample the chip did not give would measure a jump to 0: the failure value instead.
    if (read_failed()) return 0;
    return velocity_from_samples(wrapping_sub(p2, p1), wrapping_sub(t2, t1));
}

}  // namespace tx390
