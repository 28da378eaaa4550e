#include "command/motion_commands.h"

#include "base/generation.h"
#include "base/state.h"
#include "base/wrapping.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/conversions.h"
#include "command/executor.h"
#include "command/io_commands.h"
#include "command/velocity.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390::motion {

namespace {

// The axes whose ratio register the commands reach: the ratio belongs to the pair 1 and 2.
constexpr uint8_t kRatioAxes = 2;
constexpr int32_t kRestartDl = 2000;  // the "DL:" value a restart leaves
constexpr int32_t kMotorOffPauseMs = 500;

// Half of n rounded to the nearest integer, a half to the even neighbour: 0 for 1, 2 for 3.
constexpr uint8_t half_to_even(uint8_t n) {
    const auto half = static_cast<uint8_t>(n / 2);
    return (n & 1) != 0 && (half & 1) != 0 ? static_cast<uint8_t>(half + 1) : half;
}
static_assert(half_to_even(0) == 0 && half_to_even(1) == 0 && half_to_even(2) == 1 &&
              half_to_even(3) == 2 && half_to_even(4) == 2 && half_to_even(5) == 2 &&
              half_to_even(7) == 4);

void append_entry(Command& c, uint8_t axis) {
    c.report.append_label(axis);
    c.report.append_name(c.entry);
}

// Motor on. Where the generation keeps the velocity setting, the setting read before the
// motor-on command is written back after it.
void switch_motor_on() {
    if constexpr (kTraits.motor_on_keeps_velocity) {
        const int32_t saved = get_qmc(kReadVelocity);
        set_qmc(kMotorOn, 0);
        set_qmc(kVelocity, saved);
    } else {
        set_qmc(kMotorOn, 0);
    }
}

// The restart sequence of "RET:" for the selected axis.
void restart_axis() {
    set_qmc(kSynchronise, 0);
    set_qmc(kDlParameter, 0);
    close_single_axis();
    set_qmc(kTarget, get_qmc(kActualPosition));
    close_single_axis();
    switch_motor_on();
    close_single_axis();
    set_qmc(kDlParameter, kRestartDl);
    close_single_axis();
}

// Splits the velocity and acceleration writes: opcode with the converted value per axis.
void write_fixed(Command& c, bool keep_sign) {
    const uint8_t op = entry_opcode(c.entry);
    const int32_t v = scale_to_fixed(c.value, keep_sign);
    for_each_axis_then_update(c, [&](uint8_t i) {
        set_qmc(op, v);
        append_entry(c, i);
    });
}

// The ratio commands' scope: the first round(InstalledAxes / 2) axes for a = 0, never more than
// the ratio axes; the one axis for a = 1 or 2; none for any other axis.
template <typename Each>
void for_ratio_axes(const Command& c, Each each) {
    if (c.axis == 0) {
        uint8_t n = half_to_even(state().InstalledAxes);
        if (n > kRatioAxes) n = kRatioAxes;
        for (uint8_t i = 1; i <= n; ++i) {
            select_axis(i);
            each(i);
        }
    } else if (c.axis <= kRatioAxes) {
        select_if_needed(c.axis);
        each(c.axis);
    }
}

}  // namespace

void move(Command& c) {
    const bool relative = entry_opcode(c.entry) == kRelativeMove;
    for_each_axis_then_update(c, [&](uint8_t i) {
        // Each axis moves by the value from its own present target.
        const int32_t target = relative ? wrapping_add(c.value, get_qmc(kReadTarget)) : c.value;
        set_qmc(kTarget, target);
        append_entry(c, i);
        set_qmc(kClear, 0);
    });
}

void go_home(Command& c) {
    for_each_axis_then_update(c, [&](uint8_t i) {
        set_qmc(kTarget, 0);
        set_qmc(kClear, 0);
        c.report.append_label(i);
        c.report.append_name(row::GH);
    });
}

void stop(Command& c) {
    // Every axis's position is taken before any axis is touched, so that a stop of all axes
    // holds them where they were at one moment. The snapshot has kMaxAxes places; an axis above
    // them (outside the board's design) is stopped at the position read when its turn comes,
    // never sent to a target of 0.
    int32_t snapshot[kMaxAxes + 1] = {};
    const uint8_t installed = state().InstalledAxes;
    for (uint8_t i = 1; i <= installed && i <= kMaxAxes; ++i) {
        select_axis(i);
        snapshot[i] = get_qmc(kActualPosition);
    }
    for_each_axis_then_update(c, [&](uint8_t i) {
        set_qmc(kTarget, i <= kMaxAxes ? snapshot[i] : get_qmc(kActualPosition));
        append_entry(c, i);
        set_qmc(kClear, 0);
    });
}

// Velocities drop their sign: the direction comes from the target, not from the velocity.
void set_velocity(Command& c) {
    write_fixed(c, false);
}

void set_acceleration(Command& c) {
    write_fixed(c, true);
}

void increase_velocity(Command& c) {
    const int32_t v = scale_to_fixed(c.value, false);
    for_each_axis_then_update(c, [&](uint8_t i) {
        set_qmc(kVelocity, wrapping_add(get_qmc(kReadVelocity), v));
        append_entry(c, i);
    });
}

void set_ratio(Command& c) {
    const uint8_t op = entry_opcode(c.entry);
    const int32_t v = ratio_to_fixed(c.value);
    for_ratio_axes(c, [&](uint8_t i) {
        set_qmc(op, v);
        append_entry(c, i);
    });
    // Sent in every case, to whichever axis is selected; the all-axes closing 91 is not used.
    close_single_axis();
}

void read_ratio(Command& c) {
    const uint8_t op = entry_opcode(c.entry);
    for_ratio_axes(c, [&](uint8_t i) {
        const int32_t w = get_qmc(op);
        append_entry(c, i);
        c.report.append_number(fixed_to_ratio(w));
    });
}

void read_fixed(Command& c) {
    const uint8_t op = entry_opcode(c.entry);
    for_each_addressed_axis_selected(c, [&](uint8_t i) {
        const int32_t w = get_qmc(op);
        append_entry(c, i);
        c.report.append_number(fixed_to_scale(w));
    });
}

void report_velocity(Command& c) {
    // The measurement behind get_v (and behind the oldest generation's TV, which has no get_v);
    // it selects the axis itself when needed.
    for_each_addressed_axis(c, [&](uint8_t i) {
        const int32_t v = tx390::measured_velocity(i);
        append_entry(c, i);
        c.report.append_number(v);
    });
}

void motor_on(Command& c) {
    for_each_addressed_axis(c, [&](uint8_t i) {
        // A motor must not drive against its own engaged brake: release it first.
        if constexpr (kTraits.has_brakes) {
            if ((i == 1 || i == 2) && (state().OutputState & brake_bit(i)) == 0) {
                run_nested(c, i, row::BF, 0);
            }
        }
        select_if_needed(i);
        switch_motor_on();
        close_single_axis();
        append_entry(c, i);
    });
}

void stop_keeping_velocity(Command& c) {
    for_each_addressed_axis_selected(c, [&](uint8_t i) {
        const int32_t saved = get_qmc(kReadVelocity);
        set_qmc(kStopKeepingVelocity, 0);
        close_single_axis();
        set_qmc(kTarget, get_qmc(kActualPosition));
        set_qmc(kVelocity, saved);
        close_single_axis();
        append_entry(c, i);
    });
}

void restart(Command& c) {
    for_each_addressed_axis_selected(c, [&](uint8_t i) {
        restart_axis();
        append_entry(c, i);
    });
}

void motor_off_restart(Command& c) {
    for_each_addressed_axis_selected(c, [&](uint8_t i) {
        set_qmc(kMotorOff, 0);
        // The caller's window keeps working during the pause; the axis is not selected again
        // afterwards, even if a call made meanwhile selected another one.
        delay_pump(kMotorOffPauseMs);
        restart_axis();
        append_entry(c, i);
    });
}

}  // namespace tx390::motion
