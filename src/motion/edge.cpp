// The edge search started in the direction that the axis's reference signal calls for.
#include <cstdint>

#include "chip/table.h"
#include "command/executor.h"
#include "command/report.h"
#include "exports/exports.h"
#include "platform/platform.h"

// The reference-signal query, compiled in every generation that compiles this file.
extern "C" int32_t AXDRV_CALL get_RefSignal(int32_t axis);

using namespace tx390;

// With the direction flag set the search runs positive while the reference signal is clear and
// negative while it is set; a clear flag swaps the two. The search itself (its wait, its stop and
// its codes) is that of the "FEP:" and "FEN:" rows.
extern "C" void AXDRV_CALL AutoFindEdge(int32_t axis, int32_t direction) {
    ExportScope scope{__func__, axis, direction};
    const bool signal = get_RefSignal(axis) != 0;
    const bool positive = (static_cast<uint8_t>(direction) != 0) != signal;
    WorkReport work;
    execute_into(static_cast<uint8_t>(axis), positive ? row::FEP : row::FEN, 0, work.text,
                 sizeof work.text);
}
