// axdrv_c's vector moves: path velocity and acceleration shared out as non-negative values in
// extended precision, all axes started by the closing mask 255, and a relative move of nothing
// sends nothing at all.
#include "exports/exports.h"
#include "motion/vector.h"
#include "platform/platform.h"

namespace tx390 {
namespace {

constexpr VectorStyle kStyle{.extended = true,
                             .absolute_shares = true,
                             .sets_acceleration = true,
                             .zero_test_first = true,
                             .closing_mask = 255};

}  // namespace
}  // namespace tx390

using namespace tx390;

extern "C" void AXDRV_CALL VectorA(int32_t axis1, int32_t axis2, int32_t position1,
                                   int32_t position2, int32_t velocity, int32_t acceleration) {
    ExportScope scope{__func__, axis1, axis2, position1, position2, velocity, acceleration};
    vector_absolute(kStyle, static_cast<uint8_t>(axis1), static_cast<uint8_t>(axis2), position1,
                    position2, velocity, acceleration);
}

extern "C" void AXDRV_CALL VectorR(int32_t axis1, int32_t axis2, int32_t distance1,
                                   int32_t distance2, int32_t velocity, int32_t acceleration) {
    ExportScope scope{__func__, axis1, axis2, distance1, distance2, velocity, acceleration};
    vector_relative(kStyle, static_cast<uint8_t>(axis1), static_cast<uint8_t>(axis2), distance1,
                    distance2, velocity, acceleration);
}
