// The exported C interface, as applications see it, declared for the generation being built.
#pragma once

#include "generation.h"
#define AXDRV_GENERATION AXDRV_GEN
#include "export_scope.h"
#include "tx390/axdrv.h"

extern "C" {
// Both board-status names are compiled in every generation; the export list decides which one
// the library shows.
int32_t AXDRV_CALL get_BoardStatus(void);
int32_t AXDRV_CALL StatusBoard(void);
int32_t AXDRV_CALL get_ErrorStatus(void);
}
