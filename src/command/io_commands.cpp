#include "command/io_commands.h"

#include <cstdint>
#include <string_view>

#include "base/generation.h"
#include "base/state.h"
#include "chip/entry.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/executor.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

constexpr int32_t kTargetReachedPollMs = 45;
constexpr int32_t kPulseMs = 50;
constexpr int32_t kInputPollMs = 2;

// The edge search in the generation's style (EdgeSearchStyle): how far its long move reaches, the
// pause between its status polls, and the pause before the captured position is read.
struct EdgeSearchTiming {
    int32_t distance;
    int32_t poll_ms;
    int32_t settle_ms;
};
constexpr bool kSearchSeesLimits = kTraits.edge_search == EdgeSearchStyle::WithLimits;
constexpr EdgeSearchTiming kSearch =
    kSearchSeesLimits ? EdgeSearchTiming{90000000, 6, 12} : EdgeSearchTiming{10000000, 4, 6};

// Low byte of the axis status word (kStatusWord): bit 3 the reference signal, bits 5 and 6 a limit.
constexpr uint8_t kReferenceSeen = 0x08;
constexpr uint8_t kLimitHit = 0x60;

constexpr std::string_view kWrongChannel = kTraits.reports.wrong_channel;

// Eight groups, bit 7 first, each a blank and the bit's digit.
void append_bit_text(Report& report, uint8_t byte) {
    char text[16];
    for (int bit = 7, n = 0; bit >= 0; --bit) {
        text[n++] = ' ';
        text[n++] = (byte >> bit) & 1 ? '1' : '0';
    }
    report.append({text, sizeof text});
}

uint8_t read_inputs() {
    return port_in(state().DigitalPort);
}

void write_outputs(uint8_t byte) {
    port_out(state().DigitalPort, byte);
}

// The brake bits that go with the channels when all of them are switched at once.
uint8_t brake_bits() {
    if constexpr (kTraits.has_brakes) {
        return state().BrakeBits;
    } else {
        return 0;
    }
}

// A wait that Escape does not reach, ended by the application's cancel request: its report
// says so and ErrorStatus holds AXDRV_ERR_WAIT_CANCELED.
void wait_canceled(Command& c) {
    c.report.set("Wait canceled");
    set_error(AXDRV_ERR_WAIT_CANCELED);
}

// Polls without a time limit or key until the position and the target agree; false when a
// cancel request ended it. Each poll selects after its pause, in which a window procedure or
// another thread may have selected another axis; a poll the chip did not answer proves nothing
// and the wait goes on.
bool wait_target_reached(Command& c) {
    const CancelWatch cancel;
    bool canceled = false;
    for_each_addressed_axis(c, [&](uint8_t i) {
        while (!canceled) {
            poll_pause_pump(kTargetReachedPollMs);
            if (cancel.requested()) {
                canceled = true;
                break;
            }
            const PollRound poll;
            select_if_needed(i);
            const int32_t position = get_qmc(kReadCompared);
            const int32_t target = get_qmc(kReadTarget);
            if (poll.answered() && position == target) break;
        }
        if (canceled) return;
        c.report.append_label(i);
        c.report.append_name(c.entry);
        c.report.append(" ");
    });
    if (canceled) wait_canceled(c);
    return !canceled;
}

// A named axis is refused before the channel is looked at; both errors leave the port alone.
bool channel_accepted(Command& c) {
    if constexpr (kTraits.channel_commands_refuse_axis) {
        if (c.axis_named) {
            c.report.set("ERROR: Axis specifier not allowed");
            return false;
        }
    }
    if (c.value < 0 || c.value > kTraits.output_channels) {
        c.report.set(kWrongChannel);
        return false;
    }
    return true;
}

void show_outputs(Command& c) {
    LibraryState& s = state();
    write_outputs(s.OutputState);
    c.report.set("OUTPUT:");
    append_bit_text(c.report, s.OutputState);
}

// The search's long move, then the capture armed and the status cleared, each a step of its own
// through execute. False when the move may not have gone out: its select failed, or the move
// left a code (its run starts by clearing it). The search then must not poll an axis that may
// not be moving, or arm another axis's capture; the move's code stays for the caller.
bool start_search_move(Command& c, uint8_t a, int32_t distance) {
    // Where execute keeps no code it does not clear one either: the move's own is looked at,
    // and the earlier one stays when there is none.
    const axdrv_error_code earlier = stored_error_code(state().ErrorStatus);
    set_error(AXDRV_NO_ERROR);
    run_nested(c, a, row::MA, distance);
    if (chip_silenced() || state().ErrorStatus != 0) return false;
    set_error(earlier);
    run_nested(c, a, row::TX, 0);
    run_nested(c, a, row::CLR, 0);
    return true;
}

// The search runs the move, the capture and the stop as steps of their own through execute.
// The application's cancel request ends it as the Escape key does, so platforms without a key
// state cancel the same way. The search that sees no limits leaves no codes and ignores an axis
// out of range silently.
// Whether the search may start on the command's axis: the newer searches refuse a command without
// one with a code, the oldest ignores an axis out of range silently and selects the one it takes.
bool search_axis_taken(Command& c) {
    const uint8_t a = c.axis;
    if constexpr (kSearchSeesLimits) {
        if (a == 0) {
            c.report.set("Missing Axis, command canceled");
            set_error(AXDRV_ERR_EDGE_SEARCH_WITHOUT_AXIS);
            return false;
        }
    } else {
        if (a == 0 || a > state().InstalledAxes) return false;
        select_axis(a);
    }
    return true;
}

// Polls the axis's status until it shows what the search watches for, or Escape or the cancel
// request ends it (escape set); the status last seen.
uint8_t poll_search_status(uint8_t a, bool& escape) {
    constexpr uint8_t kWatched = kSearchSeesLimits ? kReferenceSeen | kLimitHit : kReferenceSeen;
    const CancelWatch cancel;
    (void)escape_pressed();  // a press from before the search does not count
    uint8_t status = 0;
    do {
        if (escape_pressed() != 0 || cancel.requested()) escape = true;
        poll_pause_ms(kSearch.poll_ms);
        const PollRound poll;
        if constexpr (kSearchSeesLimits) {
            select_axis(a);  // on every poll, not trusting the cache: the status must be this axis
        } else {
            select_if_needed(a);  // sends nothing unless a call between the polls selected another
        }
        status = static_cast<uint8_t>(get_qmc(kStatusWord));
        if (!poll.answered()) status = 0;  // an unanswered poll saw nothing
    } while ((status & kWatched) == 0 && !escape);
    return status;
}

void search_edge(Command& c, int32_t direction) {
    if (!search_axis_taken(c)) return;
    const uint8_t a = c.axis;
    if (!start_search_move(c, a, direction * kSearch.distance)) {
        c.report.set("Find Edge canceled");
        return;
    }

    bool escape = false;
    const uint8_t status = poll_search_status(a, escape);
    if (kSearchSeesLimits && (status & kLimitHit) != 0) {
        c.report.set("No Ref found but Limit hit");
        run_nested(c, a, row::ST, 0);
        // After the stop, whose own run clears the status.
        set_error(AXDRV_ERR_LIMIT_BEFORE_REFERENCE);
    } else if (escape) {
        run_nested(c, a, row::ST, 0);
        c.report.set("Find Edge canceled");
        if constexpr (kSearchSeesLimits) set_error(AXDRV_ERR_EDGE_SEARCH_CANCELED);
    } else {
        delay_ms(kSearch.settle_ms);
        const int32_t captured = get_qmc(kCapturedPosition);
        run_nested(c, a, row::MA, captured);
        c.report.set(kTraits.reports.reference_detected);
    }
}

}  // namespace

void wait_for_stop(Command& c) {
    (void)wait_target_reached(c);
}

// The pulse leaves OutputState as it was, so a channel that was on is off on the port afterwards.
// A canceled wait gives no pulse.
void wait_for_stop_and_pulse(Command& c) {
    if (!wait_target_reached(c)) return;
    if (c.value < 1 || c.value > kTraits.output_channels) return;
    const uint8_t output = state().OutputState;
    const auto bit = static_cast<uint8_t>(1u << (c.value - 1));
    write_outputs(static_cast<uint8_t>(output | bit));
    delay_ms(kPulseMs);
    write_outputs(static_cast<uint8_t>(output & ~bit));
}

// The oldest generation accepts the command but does not wait (kept as that library behaves).
void wait_time(Command& c) {
    if constexpr (kTraits.wait_command_waits) {
        const CancelWatch cancel;
        if (cancellable_pause_pump(c.value, cancel)) wait_canceled(c);
    }
}

void inputs_as_number(Command& c) {
    const uint8_t x = read_inputs();
    c.report.set("INPUT :");
    c.report.append_number(x);
}

void inputs_as_bits(Command& c) {
    const uint8_t x = read_inputs();
    c.report.set("INPUT :");
    append_bit_text(c.report, x);
}

void channel_on(Command& c) {
    if (!channel_accepted(c)) return;
    LibraryState& s = state();
    if (c.value == 0) {
        s.OutputState = static_cast<uint8_t>(brake_bits() | kChannelBits);
    } else {
        s.OutputState = static_cast<uint8_t>(s.OutputState | 1u << (c.value - 1));
    }
    show_outputs(c);
}

void channel_off(Command& c) {
    if (!channel_accepted(c)) return;
    LibraryState& s = state();
    if (c.value == 0) {
        s.OutputState = brake_bits();
    } else {
        s.OutputState = static_cast<uint8_t>(s.OutputState & ~(1u << (c.value - 1)));
    }
    show_outputs(c);
}

// No time limit and no key, only the cancel request; the value is a mask of input bits that
// must all be set.
void wait_for_inputs(Command& c) {
    if (c.value < 1 || c.value > 8) {
        c.report.set("ERROR: channel number ");
        return;
    }
    const auto mask = static_cast<uint8_t>(c.value);
    uint8_t x = 0;
    const CancelWatch cancel;
    do {
        poll_pause_ms(kInputPollMs);
        if (cancel.requested()) {
            wait_canceled(c);
            return;
        }
        x = read_inputs();
    } while ((x & mask) != mask);
    c.report.set("Channel triggerd");
}

void find_edge_positive(Command& c) {
    search_edge(c, 1);
}
void find_edge_negative(Command& c) {
    search_edge(c, -1);
}

// Engaging a brake switches its motor off, so the motor does not work against the brake.
void brake_on(Command& c) {
    if (c.axis != 1 && c.axis != 2) {
        c.report.set("Wrong Brake Command");
        return;
    }
    LibraryState& s = state();
    s.BrakeBits = static_cast<uint8_t>(s.BrakeBits & ~brake_bit(c.axis));
    s.OutputState = static_cast<uint8_t>(s.OutputState & (s.BrakeBits | kChannelBits));
    write_outputs(s.OutputState);
    select_if_needed(c.axis);
    set_qmc(kMotorOff, 0);
    c.report.set(c.axis == 1 ? "Brake Motor #1 ON" : "Brake Motor #2 ON");
}

void brake_off(Command& c) {
    if (c.axis != 1 && c.axis != 2) {
        c.report.set("Wrong Brake Command");
        return;
    }
    LibraryState& s = state();
    s.BrakeBits = static_cast<uint8_t>(s.BrakeBits | brake_bit(c.axis));
    s.OutputState = static_cast<uint8_t>(s.OutputState | s.BrakeBits);
    write_outputs(s.OutputState);
    c.report.set(c.axis == 1 ? "Brake Motor #1 OFF" : "Brake Motor #2 OFF");
}

}  // namespace tx390
