// Typed access to the filter gains, velocity and acceleration, the amplifier mode, the limit
// inputs and the board's digital inputs and outputs.
#include <cstdint>
#include <string_view>

#include "base/state.h"
#include "chip/entry.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/executor.h"
#include "command/io_commands.h"
#include "command/report.h"
#include "exports/exports.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

// set_pid always writes this value with the "DL:" row's opcode.
constexpr int32_t kPidLimit = 2000;

// Runs one row into a work report area of its own and returns nothing of it.
void run_discarded(uint8_t axis, const CommandEntry& row, int32_t value) {
    WorkReport work;
    execute_into(axis, row, value, work.text, sizeof work.text);
}

}  // namespace

}  // namespace tx390

using namespace tx390;

// Each gain travels as the low 16 bits of its argument; no closing command follows.
extern "C" void AXDRV_CALL set_pid(int32_t axis, int32_t p, int32_t i, int32_t d) {
    ExportScope scope{__func__, axis, p, i, d};
    select_axis(static_cast<uint8_t>(axis));
    set_qmc(kProportionalGain, p);
    set_qmc(kIntegralGain, i);
    set_qmc(kDerivativeGain, d);
    set_qmc(kDlParameter, kPidLimit);
}

extern "C" void AXDRV_CALL set_vel(int32_t axis, int32_t velocity) {
    ExportScope scope{__func__, axis, velocity};
    run_discarded(static_cast<uint8_t>(axis), row::SV, velocity);
}

extern "C" void AXDRV_CALL set_acc(int32_t axis, int32_t acceleration) {
    ExportScope scope{__func__, axis, acceleration};
    run_discarded(static_cast<uint8_t>(axis), row::SA, acceleration);
}

// Mode 2 is "SOP:", every other mode "SOH:"; always on axis 1. The answer is the report's test
// for "Err".
extern "C" int32_t AXDRV_CALL set_Amplifier(int32_t mode) {
    ExportScope scope{__func__, mode};
    const CommandEntry& row = static_cast<uint8_t>(mode) == 2 ? row::SOP : row::SOH;
    WorkReport work;
    execute_into(1, row, 0, work.text, sizeof work.text);
    const std::string_view text(work.text);  // execute_into always terminates it
    return scope.returns(text.find("Err") != std::string_view::npos ? 1 : 0);
}

// The limit word covers all axes, so no axis is selected.
extern "C" int32_t AXDRV_CALL get_Limit() {
    ExportScope scope{__func__};
    return scope.returns(get_qmc(kReadLimitLevels));
}

// Two limit bits per axis, axis n in bits 2(n-1) and 2(n-1)+1; the shift count is taken modulo
// 32, so axis 0 shifts by 30 and answers 0.
extern "C" int32_t AXDRV_CALL get_LimitAxis(int32_t axis) {
    ExportScope scope{__func__, axis};
    const auto word = static_cast<uint32_t>(get_qmc(kReadLimitLevels));
    const uint32_t shift = (2u * (static_cast<uint32_t>(static_cast<uint8_t>(axis)) - 1u)) & 31u;
    return scope.returns(static_cast<int32_t>((word >> shift) & 3u));
}

extern "C" int32_t AXDRV_CALL get_DIN() {
    ExportScope scope{__func__};
    return scope.returns(port_in(state().DigitalPort));
}

// The brake bits keep the state the brake commands gave them; OutputState is left alone.
extern "C" void AXDRV_CALL set_DOUT(int32_t bits) {
    ExportScope scope{__func__, bits};
    const LibraryState& s = state();
    port_out(s.DigitalPort,
             static_cast<uint8_t>((static_cast<uint32_t>(bits) & kChannelBits) | s.BrakeBits));
}
