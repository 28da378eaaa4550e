#include "motion/queries.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "command/table.h"
#include "exports.h"
#include "generation.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"
#include "rounding.h"
#include "state.h"

namespace tx390 {

namespace {

constexpr uint8_t kActualPosition = opcode_of_row("TP:");  // 55
// The oldest table has no "SAP:" row; its set_pos still sends the opcode (which its chip refuses).
constexpr uint8_t kSetPosition = full_table_opcode("SAP:");  // 77
constexpr uint8_t kPositionError = opcode_of_row("TF:");     // 96
constexpr uint8_t kStatusWord = opcode_of_row("TS:");        // 49
constexpr uint8_t kTimeCounter = opcode_of_row("GTI:");      // 62

// The chip's time counter runs at 2500 ticks a second.
constexpr double kVelocityScale = 2500.0;

// The highest axis whose reference signal has a bit in the status byte.
constexpr uint8_t kStatusBits = 8;

int32_t wrapping_difference(int32_t later, int32_t earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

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
    return velocity_from_samples(wrapping_difference(p2, p1), wrapping_difference(t2, t1));
}

}  // namespace tx390

using namespace tx390;

extern "C" int32_t AXDRV_CALL get_pos(int32_t axis) {
    ExportScope scope{__func__, axis};
    select_if_needed(static_cast<uint8_t>(axis));
    return scope.returns(get_qmc(kActualPosition));
}

// The oldest generation's chip protocol refuses opcode 77, so there this call leaves the chip's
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
