// Position and status queries of one axis, and of every axis at once.
#include <cstdint>

#include "base/state.h"
#include "chip/opcodes.h"
#include "command/velocity.h"
#include "exports/exports.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

// The highest axis whose reference signal has a bit in the status byte.
constexpr uint8_t kStatusBits = 8;

}  // namespace

}  // namespace tx390

using namespace tx390;

extern "C" int32_t AXDRV_CALL get_pos(int32_t axis) {
    ExportScope scope{__func__, axis};
    select_if_needed(static_cast<uint8_t>(axis));
    return scope.returns(get_qmc(kActualPosition));
}

// axdrv_a's table has no "SAP:" row, but its set_pos still sends the opcode: the oldest
// generation's chip protocol refuses opcode 77, so there this call leaves the chip's
// position as it is, as that library always did; applications written for it never saw a change.
extern "C" void AXDRV_CALL set_pos(int32_t axis, int32_t position) {
    ExportScope scope{__func__, axis, position};
    select_if_needed(static_cast<uint8_t>(axis));
    set_qmc(kSetPosition, position);
}

extern "C" int32_t AXDRV_CALL get_PosErr(int32_t axis) {
    ExportScope scope{__func__, axis};
    select_if_needed(static_cast<uint8_t>(axis));
    return scope.returns(get_qmc(kPositionError));
}

extern "C" int32_t AXDRV_CALL get_stat(int32_t axis) {
    ExportScope scope{__func__, axis};
    select_if_needed(static_cast<uint8_t>(axis));
    return scope.returns(get_qmc(kStatusWord));
}

extern "C" int32_t AXDRV_CALL get_v(int32_t axis) {
    ExportScope scope{__func__, axis};
    return scope.returns(measured_velocity(static_cast<uint8_t>(axis)));
}

// Selects every axis afresh. With fewer than three axes the last two places are not touched;
// with one or three axes the missing axis is not read (the chip would answer for the axis
// before it) and its place is 0. A null array is a caller's mistake: nothing is read and
// nothing written.
extern "C" void AXDRV_CALL get_pos4(int32_t positions[4]) {
    ExportScope scope{__func__, OutputArgument{"positions", positions}};
    if (positions == nullptr) return;
    const uint8_t installed = state().InstalledAxes;
    const uint8_t last = installed > 2 ? 4 : 2;
    for (uint8_t axis = 1; axis <= last; ++axis) {
        const bool readable = axis <= installed && select_axis(axis);
        positions[axis - 1] = readable ? get_qmc(kActualPosition) : 0;
    }
    scope.shows_positions(positions, last);
}

// Axes 1 to 4 read their reference input from bits 0 to 3 of the status byte; 5 to 8 read the
// higher bits as they are. Axis 0 and axes above 8 have no bit and answer 0; the status byte is
// read for every axis alike.
extern "C" int32_t AXDRV_CALL get_RefSignal(int32_t axis) {
    ExportScope scope{__func__, axis};
    const uint8_t status = board_status();
    const auto n = static_cast<uint8_t>(axis);
    if (n == 0 || n > kStatusBits) return scope.returns(0);
    return scope.returns((status >> (n - 1)) & 1);
}
