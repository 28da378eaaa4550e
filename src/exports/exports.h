// The exported C interface, as applications see it, declared for the generation being built.
#pragma once

#include <cstddef>

#include "base/generation.h"
#define AXDRV_GENERATION AXDRV_GEN
#include "exports/export_scope.h"
#include "tx390/axdrv.h"

namespace tx390 {
// Only so much of a command text is looked at: by translate, and by its line in the bus trace.
inline constexpr std::size_t kTextLook = 255;
}  // namespace tx390

extern "C" {
// Both board-status names are compiled in every generation; the export list decides which one
// the library shows.
int32_t AXDRV_CALL get_BoardStatus(void);
int32_t AXDRV_CALL StatusBoard(void);
int32_t AXDRV_CALL get_ErrorStatus(void);
}
