// Point-to-point moves of one axis, of all installed axes and of axes 1 and 2 (and 3) together;
// the motion test of one axis; the wait for the end of motion. The moves only load the chip and
// start it; waiting is WaitStop's job.
#include <cstddef>
#include <cstdint>

#include "base/generation.h"
#include "base/state.h"
#include "chip/entry.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/executor.h"
#include "exports/exports.h"
#include "motion/vector.h"
#include "platform/platform.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

constexpr int32_t kMaskAxes12 = 3;
constexpr int32_t kMaskAxes123 = 7;

// MoveA and MoveR: axis 1 to 4 alone (selected when needed), or every installed axis (each
// selected) closed with the mask 15, also when no axis is installed. Should InstalledAxes ever
// exceed four (the load-time count is capped at four) every installed axis is still loaded, as
// the executor's all-axes commands do, and the mask stays 15.
template <typename Target>
void move_axes(int32_t axis_argument, Target target_of) {
    const auto axis = static_cast<uint8_t>(axis_argument);
    if (axis >= 1 && axis <= kMaxAxes) {
        select_if_needed(axis);
        load_axis(target_of());
        close_single_axis();
    } else if (axis == 0) {
        const int installed = state().InstalledAxes;
        for (int i = 1; i <= installed; ++i) {
            select_axis(static_cast<uint8_t>(i));
            load_axis(target_of());
        }
        close_all_axes();
    }
    // Axis 5 and above: nothing is sent.
}

int32_t relative_target(int32_t distance) {
    return wrapping_add(get_qmc(kReadTarget), distance);
}

// The fixed-axis moves: axis 1 selected when needed, every further axis always.
template <std::size_t N, typename Target>
void move_fixed(const int32_t (&values)[N], Target target_of, int32_t mask) {
    for (std::size_t i = 0; i < N; ++i) {
        const auto axis = static_cast<uint8_t>(i + 1);
        if (i == 0) {
            select_if_needed(axis);
        } else {
            select_axis(axis);
        }
        load_axis(target_of(values[i]));
    }
    set_qmc(kUpdateAxes, mask);
}

int32_t absolute_target(int32_t position) {
    return position;
}

// An axis that cannot be selected, or whose status the chip did not answer, is not reported
// moving (the failure value; ErrorStatus says why).
bool axis_moving(uint8_t axis) {
    if (!select_axis(axis)) return false;
    const bool bit_set = (static_cast<uint32_t>(get_qmc(kStatusWord)) & kMovingStatusBit) != 0;
    if (read_failed()) return false;
    return kMovingWhenBitClear ? !bit_set : bit_set;
}

// WaitStop results.
constexpr int32_t kStoppedShort = 1;  // `moving` answered 0
constexpr int32_t kAtTarget = 2;      // the compared value equalled the target
constexpr int32_t kEscaped = 3;       // Escape (or axdrv_cancel) ended the wait
constexpr int32_t kPumpedPollMs = 25;

// axdrv_a: a completed wait answers 1; a wait given up by the way out below answers 0.
constexpr int32_t kCompared = 1;
constexpr int32_t kGivenUp = 0;
constexpr int32_t kComparePollMs = 5;
// axdrv_a's wait knows only "position equals target" and looks at no key. So that it cannot hang
// the caller for ever (an axis stopped at a limit switch never gets there), it also ends when
// neither value has changed for this many polls (2 s at least): the axis has stopped short.
constexpr int kStalledPolls = 400;

// An axis argument above InstalledAxes; also the answer when there is no axis to wait for.
constexpr int32_t kNothingDone = kWaitStopComparesOnly ? 2 : -1;

// The end of one axis's wait: the result, and whether the application's cancel request ended
// it, which ends the whole call: one request ends a wait for every axis. An Escape press ends
// only the wait of the axis being polled; the key held down ends each at its first poll.
struct AxisWait {
    int32_t result;
    bool canceled;
};

// Each wait is one generation's: in the others only a discarded branch of wait_stop names it.
// A poll the chip did not answer proves nothing: the wait goes on.
[[maybe_unused]] AxisWait wait_one_pumped(uint8_t axis, const CancelWatch& cancel) {
    // A key press made before this axis's wait does not count.
    if constexpr (kWaitStopSeesEscape) (void)escape_pressed();
    while (true) {
        poll_pause_pump(kPumpedPollMs);
        int32_t result = kNothingDone;
        {
            const PollRound poll;
            const bool moving_now = axis_moving(axis);
            const bool moving_answered = poll.answered();
            if (moving_answered && !moving_now) result = kStoppedShort;
            select_if_needed(axis);
            const int32_t compared = get_qmc(kReadCompared);
            const int32_t target = get_qmc(kReadTarget);
            if (poll.answered() && compared == target) result = kAtTarget;
        }
        // Where the wait looks at no key, the application's cancel request ends it the same way.
        const bool escaped = kWaitStopSeesEscape && escape_pressed() != 0;
        if (cancel.requested()) return {kEscaped, true};
        if (escaped) return {kEscaped, false};
        if (result != kNothingDone) return {result, false};
    }
}

[[maybe_unused]] AxisWait wait_one_comparing(uint8_t axis, uint8_t axis_argument,
                                             const CancelWatch& cancel) {
    // With argument 0 the cache never names "axis 0", so every axis is selected.
    if (axis_argument != state().CurrentAxis) select_axis(axis);
    int32_t last_compared = 0;
    int32_t last_target = 0;
    int unchanged = -1;  // the first poll has nothing to compare with
    while (true) {
        poll_pause_ms(kComparePollMs);
        // This wait looks at no key; the application's cancel request gives it up.
        if (cancel.requested()) return {kGivenUp, true};
        const PollRound poll;
        select_if_needed(axis);  // sends nothing unless a call between the polls selected another
        const int32_t compared = get_qmc(kReadCompared);
        const int32_t target = get_qmc(kReadTarget);
        // An unanswered poll changes nothing it saw, so a board that stays unready is given up
        // as a stalled axis is.
        const bool answered = poll.answered();
        if (answered && compared == target) return {kCompared, false};
        const bool same =
            unchanged >= 0 && (!answered || (compared == last_compared && target == last_target));
        unchanged = same ? unchanged + 1 : 0;
        if (unchanged >= kStalledPolls) return {kGivenUp, false};
        if (answered) {
            last_compared = compared;
            last_target = target;
        }
    }
}

int32_t wait_stop(uint8_t axis) {
    const int installed = state().InstalledAxes;
    if (axis > installed) return kNothingDone;
    const int first = axis == 0 ? 1 : axis;
    const int last = axis == 0 ? installed : axis;
    const CancelWatch cancel;  // one request ends the whole call
    int32_t result = kNothingDone;
    for (int i = first; i <= last; ++i) {
        AxisWait w{};
        if constexpr (kWaitStopComparesOnly) {
            w = wait_one_comparing(static_cast<uint8_t>(i), axis, cancel);
        } else {
            w = wait_one_pumped(static_cast<uint8_t>(i), cancel);
        }
        result = w.result;
        if (w.canceled) break;
    }
    return result;
}

}  // namespace

}  // namespace tx390

using namespace tx390;

extern "C" void AXDRV_CALL MoveA(int32_t axis, int32_t position) {
    ExportScope scope{__func__, axis, position};
    move_axes(axis, [&] { return position; });
}

extern "C" void AXDRV_CALL MoveR(int32_t axis, int32_t distance) {
    ExportScope scope{__func__, axis, distance};
    move_axes(axis, [&] { return relative_target(distance); });
}

extern "C" void AXDRV_CALL MoveA_12(int32_t position1, int32_t position2) {
    ExportScope scope{__func__, position1, position2};
    move_fixed({position1, position2}, absolute_target, kMaskAxes12);
}

extern "C" void AXDRV_CALL MoveA_123(int32_t position1, int32_t position2, int32_t position3) {
    ExportScope scope{__func__, position1, position2, position3};
    move_fixed({position1, position2, position3}, absolute_target, kMaskAxes123);
}

extern "C" void AXDRV_CALL MoveR_12(int32_t distance1, int32_t distance2) {
    ExportScope scope{__func__, distance1, distance2};
    move_fixed({distance1, distance2}, relative_target, kMaskAxes12);
}

extern "C" void AXDRV_CALL MoveR_123(int32_t distance1, int32_t distance2, int32_t distance3) {
    ExportScope scope{__func__, distance1, distance2, distance3};
    move_fixed({distance1, distance2, distance3}, relative_target, kMaskAxes123);
}

extern "C" int32_t AXDRV_CALL moving(int32_t axis) {
    ExportScope scope{__func__, axis};
    return scope.returns(axis_moving(static_cast<uint8_t>(axis)) ? 1 : 0);
}

// No time limit in axdrv_c and axdrv_b: the wait lasts until one of its conditions holds.
extern "C" int32_t AXDRV_CALL WaitStop(int32_t axis) {
    ExportScope scope{__func__, axis};
    return scope.returns(wait_stop(static_cast<uint8_t>(axis)));
}
