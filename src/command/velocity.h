// The velocity an axis moves at, measured from the chip: the velocity command of the executor and
// get_v both report it.
#pragma once

#include <cstdint>

namespace tx390 {

// Position units per second from two samples of position and the chip's time counter, taken
// kTraits.velocity_sample_pause_ms apart.
int32_t measured_velocity(uint8_t axis);

// The measured velocity from the two differences: dp / dt * 2500, rounded half to even and
// saturated to the 32-bit range; 0 when dt is 0.
int32_t velocity_from_samples(int32_t dp, int32_t dt);

}  // namespace tx390
