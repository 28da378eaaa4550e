// One poll of WaitStop where it polls an axis by its status (axdrv_b and axdrv_c): the motion
// test, which selects the axis, then the compared position and the target without a second select.
#pragma once

#include <cstdint>

#include "scripted_bus.h"

namespace tx390::test {

// Bit 10 of the status word, which the motion test reads; its sense is the generation's.
inline constexpr int32_t kBit10 = 0x0400;

inline Script& wait_stop_poll(Script& s, int axis, int32_t status, int32_t compared,
                              int32_t target) {
    return s.select(axis).read(49, status).read(29, compared).read(74, target);
}

}  // namespace tx390::test
