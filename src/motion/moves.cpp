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
    const bool bit_set =
        (static_cast<uint32_t>(get_qmc(kStatusWord)) & kTraits.moving_status_bit) != 0;
    if (read_failed()) return false;
    return kTraits.moving_when_bit_clear ? !bit_set : bit_set;
}

// WaitStop results of the pumped wait.
constexpr int32_t kStoppedShort = 1;  // `moving` answered 0
constexpr int32_t kAtTarget = 2;      // the compared value equalled the target
constexpr int32_t kEscaped = 3;       // Escape (or axdrv_cancel) ended the wait
constexpr int32_t kPumpedPollMs = 25;

// The comparing wait: a completed wait answers 1; a wait given up by the way out below answers 0.
constexpr int32_t kCompared = 1;
constexpr int32_t kGivenUp = 0;
constexpr int32_t kComparePollMs = 5;
// The comparing wait knows only "position equals target" and looks at no key. So that it cannot
// hang the caller for ever (an axis stopped at a limit switch never gets there), it also ends
// when neither value has changed for this many polls (2 s at least): the axis has stopped short.
constexpr int kStalledPolls = 400;

constexpr bool kComparing = kTraits.wait_stop == WaitStyle::Comparing;
// An axis argument above InstalledAxes; also the answer when there is no axis to wait for.
constexpr int32_t kNothingDone = kComparing ? 2 : -1;
// What a poll that found the compared value at the target answers.
constexpr int32_t kReached = kComparing ? kCompared : kAtTarget;

// The end of one axis's wait: the result, and whether the application's cancel request ended
// it, which ends the whole call: one request ends a wait for every axis. An Escape press ends
// only the wait of the axis being polled; the key held down ends each at its first poll.
struct AxisWait {
    int32_t result;
    bool canceled;
};

// The comparing wait's way out: polls in a row in which neither value changed. An unanswered
// poll changes nothing it saw, so a board that stays unready is given up as a stalled axis is.
class StallCount {
  public:
    // True once the values have stood still for kStalledPolls polls.
    bool stalled_after(bool answered, int32_t compared, int32_t target) {
        const bool same = unchanged_ >= 0 &&
                          (!answered || (compared == last_compared_ && target == last_target_));
        unchanged_ = same ? unchanged_ + 1 : 0;
        if (answered) {
            last_compared_ = compared;
            last_target_ = target;
        }
        return unchanged_ >= kStalledPolls;
    }

  private:
    int32_t last_compared_ = 0;
    int32_t last_target_ = 0;
    int unchanged_ = -1;  // the first poll has nothing to compare with
};

// One axis's wait in the generation's style (WaitStyle): the pumped wait also asks `moving` and
// looks at Escape where the generation does; the comparing wait watches the two values alone. A
// poll the chip did not answer proves nothing: the wait goes on.
// One poll of a waited axis: whether `moving` (read by the pumped wait only) said it stopped,
// whether the chip answered every read, and whether the compared position equals the target.
struct WaitSample {
    bool stopped = false;
    bool answered = false;
    int32_t compared = 0;
    int32_t target = 0;
};

WaitSample sample_waited_axis(uint8_t axis) {
    WaitSample w;
    const PollRound poll;
    if constexpr (!kComparing) {
        const bool moving_now = axis_moving(axis);
        w.stopped = poll.answered() && !moving_now;
    }
    select_if_needed(axis);  // sends nothing unless a call between the polls selected another
    w.compared = get_qmc(kReadCompared);
    w.target = get_qmc(kReadTarget);
    w.answered = poll.answered();
    return w;
}

AxisWait wait_one(uint8_t axis, uint8_t axis_argument, const CancelWatch& cancel) {
    if constexpr (kComparing) {
        // With argument 0 the cache never names "axis 0", so every axis is selected.
        if (axis_argument != state().CurrentAxis) select_axis(axis);
    } else if constexpr (kTraits.wait_stop_sees_escape) {
        (void)escape_pressed();  // a key press made before this axis's wait does not count
    }
    StallCount stall;
    while (true) {
        if constexpr (kComparing) {
            poll_pause_ms(kComparePollMs);
            // This wait looks at no key; the application's cancel request gives it up.
            if (cancel.requested()) return {kGivenUp, true};
        } else {
            poll_pause_pump(kPumpedPollMs);
        }
        const WaitSample w = sample_waited_axis(axis);
        const bool reached = w.answered && w.compared == w.target;
        if constexpr (kComparing) {
            if (reached) return {kReached, false};
            if (stall.stalled_after(w.answered, w.compared, w.target)) return {kGivenUp, false};
        } else {
            // Where the wait looks at no key, the application's cancel request ends it the same
            // way.
            const bool escaped = kTraits.wait_stop_sees_escape && escape_pressed() != 0;
            if (cancel.requested()) return {kEscaped, true};
            if (escaped) return {kEscaped, false};
            if (reached) return {kReached, false};
            if (w.stopped) return {kStoppedShort, false};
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
        const AxisWait w = wait_one(static_cast<uint8_t>(i), axis, cancel);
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
