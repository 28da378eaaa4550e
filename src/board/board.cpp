// Board detection and initialisation.
#include "board/board.h"

#include <algorithm>

#include "base/generation.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/executor.h"
#include "exports/exports.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

constexpr int32_t kBoardTestValue = 78;
// Axis_Installed's answer when the version word could not be read (a count is 1 to 8).
constexpr int32_t kUnreadAxisCount = 0;
// autodetect's answer when it wrote no limit configuration.
constexpr int32_t kNothingWritten = -1;

// Axis count field of the version word (opcode 108): bits 11 to 13 hold the count minus one.
int32_t axis_count(int32_t version) {
    return ((version & 0x3800) >> 11) + 1;
}

// Limit configuration pairs: axis n in bits 2(n-1) and 2(n-1)+1.
constexpr uint8_t pair_mask(int axis) {
    return static_cast<uint8_t>(3u << (2 * (axis - 1)));
}

}  // namespace

void initialise_library_state() {
    // Its exports are the library's own calls: nested in this scope, they are no calls of the
    // application in the bus trace.
    const ExportScope scope{ExportScope::LoadStep{}};
    Set_BaseAddress(kDefaultBaseAddress);
    // A count above four is capped: labels, snapshots and the get_pos4 array have four places.
    // A version word that was not read counts nothing: the library keeps its four axes rather
    // than shut out axes that a short glitch of the board hid.
    const auto count = static_cast<uint8_t>(Axis_Installed());
    if (count != kUnreadAxisCount) state().InstalledAxes = std::min(count, kMaxAxes);
}

void library_attach() {
    platform::attach(initialise_library_state);
}

}  // namespace tx390

using namespace tx390;

extern "C" void AXDRV_CALL Set_BaseAddress(int32_t base) {
    ExportScope scope{__func__, base};
    LibraryState& s = state();
    s.BaseAddress = static_cast<uint16_t>(base);
    s.DataPort = s.BaseAddress;
    s.CommandPort = static_cast<uint16_t>(s.BaseAddress + 1);
    s.ConfigPort = static_cast<uint16_t>(s.BaseAddress + 2);
    s.DigitalPort = static_cast<uint16_t>(s.BaseAddress + 3);
    if constexpr (kTraits.base_change_forgets_axis) s.CurrentAxis = kNoAxis;
    if (auto* changed = platform::backend().ports_changed) changed(s.BaseAddress);
}

extern "C" int32_t AXDRV_CALL Axis_Installed() {
    ExportScope scope{__func__};
    const int32_t version = get_qmc(kReadVersion);
    if (read_failed()) return scope.returns(kUnreadAxisCount);
    const int32_t count = axis_count(version);
    if (count != 4) set_qmc(kAxisCount, 4);
    return scope.returns(count);
}

extern "C" int32_t AXDRV_CALL Board_Installed() {
    ExportScope scope{__func__};
    const uint8_t write = kProportionalGain;
    const uint8_t read = kReadProportionalGain;
    if constexpr (!kTraits.board_test_restores_gain) {
        // The oldest board test neither saves nor restores the gain register.
        set_qmc(write, kBoardTestValue);
        delay_ms(10);
        return scope.returns(get_qmc(read) == kBoardTestValue ? 1 : 0);
    } else {
        const int32_t saved = get_qmc(read);
        set_qmc(write, kBoardTestValue);
        delay_ms(10);
        if (get_qmc(read) != kBoardTestValue) return scope.returns(0);
        set_qmc(write, saved);
        return scope.returns(1);
    }
}

extern "C" int32_t AXDRV_CALL InitBoard(int32_t setup) {
    ExportScope scope{__func__, setup};
    const LibraryState& s = state();
    if (!wait_ready()) return scope.returns(-1);
    port_out(s.CommandPort, kInterfaceReset);  // no data and no checksum follow
    set_qmc(kHoldMode, 0);
    set_qmc(kLimitLevels, 255);
    delay_ms(1);
    port_out(s.ConfigPort, static_cast<uint8_t>(setup));
    if constexpr (kTraits.init_board_sets_axes) {
        if (s.InstalledAxes != 4) set_qmc(kAxisCount, 4);
        WorkReport discarded;
        execute_into(0, row::SCH, 0, discarded.text, sizeof discarded.text);
    }
    return scope.returns(board_status());
}

extern "C" void AXDRV_CALL InitAxis(int32_t axis) {
    ExportScope scope{__func__, axis};
    struct Step {
        uint8_t opcode;
        int32_t value;
    };
    // The axis defaults, in the chip's own units.
    static constexpr Step kDefaults[] = {
        {kClear, 0},       {kProportionalGain, 60}, {kVelocity, 120000}, {kAcceleration, 5000},
        {kAutoStopOff, 0}, {kUpdateAxis, 0},        {kClear, 0}};
    select_axis(static_cast<uint8_t>(axis));
    for (const Step& step : kDefaults) set_qmc(step.opcode, step.value);
}

extern "C" void AXDRV_CALL Init_LS(int32_t f1, int32_t f2, int32_t f3, int32_t f4) {
    ExportScope scope{__func__, f1, f2, f3, f4};
    const int32_t flags[] = {f1, f2, f3, f4};
    uint8_t mask = 0xFF;
    for (int axis = 1; axis <= 4; ++axis) {
        if (static_cast<uint8_t>(flags[axis - 1]) != 0)
            mask &= static_cast<uint8_t>(~pair_mask(axis));
    }
    set_qmc(kLimitLevels, mask);
}

extern "C" int32_t AXDRV_CALL autodetect() {
    ExportScope scope{__func__};
    const auto levels = static_cast<uint8_t>(get_qmc(kReadLimitLevels));
    // Unread levels would configure every switch as hit: nothing is written.
    if (read_failed()) return scope.returns(kNothingWritten);
    for (int axis = 1; axis <= 4; ++axis) {
        const uint8_t pair = (levels & pair_mask(axis)) >> (2 * (axis - 1));
        // The two inputs of an axis disagree.
        if (pair == 1 || pair == 2) return scope.returns(kNothingWritten);
    }
    set_qmc(kLimitLevels, levels);
    return scope.returns(levels);
}
