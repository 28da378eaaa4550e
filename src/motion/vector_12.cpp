// axdrv_a's vector moves, on axes 1 and 2 only and with the velocity first: velocity only, its
// shares signed (the "SV:" row drops the sign) and in double precision, the closing mask 3, and a
// relative move of nothing still makes its selections and target reads.
#include "exports/exports.h"
#include "motion/vector.h"
#include "platform/platform.h"

using namespace tx390;

constexpr const VectorStyle& kStyle = kVelocityOnlyStyle;

extern "C" void AXDRV_CALL VectorA_12(int32_t velocity, int32_t position1, int32_t position2) {
    ExportScope scope{__func__, velocity, position1, position2};
    vector_absolute(kStyle, 1, 2, position1, position2, velocity, 0);
}

extern "C" void AXDRV_CALL VectorR_12(int32_t velocity, int32_t distance1, int32_t distance2) {
    ExportScope scope{__func__, velocity, distance1, distance2};
    vector_relative(kStyle, 1, 2, distance1, distance2, velocity, 0);
}
