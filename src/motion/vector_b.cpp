// axdrv_b's vector moves: velocity only, its shares signed (the "SV:" row drops the sign) and in
// double precision, the closing mask 3, and a relative move of nothing still makes its selections
// and target reads.
#include "exports/exports.h"
#include "motion/vector.h"
#include "platform/platform.h"

using namespace tx390;

constexpr const VectorStyle& kStyle = kVelocityOnlyStyle;

extern "C" void AXDRV_CALL VectorA(int32_t axis1, int32_t axis2, int32_t position1,
                                   int32_t position2, int32_t velocity) {
    ExportScope scope{__func__, axis1, axis2, position1, position2, velocity};
    vector_absolute(kStyle, static_cast<uint8_t>(axis1), static_cast<uint8_t>(axis2), position1,
                    position2, velocity, 0);
}

extern "C" void AXDRV_CALL VectorR(int32_t axis1, int32_t axis2, int32_t distance1,
                                   int32_t distance2, int32_t velocity) {
    ExportScope scope{__func__, axis1, axis2, distance1, distance2, velocity};
    vector_relative(kStyle, static_cast<uint8_t>(axis1), static_cast<uint8_t>(axis2), distance1,
                    distance2, velocity, 0);
}
