#include "command/executor.h"

#include "base/generation.h"
#include "chip/entry.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "exports/export_scope.h"
#include "platform/platform.h"
#include "port/ports.h"

namespace tx390 {

namespace {

constexpr std::string_view kWrongAxis = kTraits.reports.wrong_axis;
constexpr std::string_view kNotFound = kTraits.reports.command_not_found;

// axdrv_a keeps no ErrorStatus: a command that the chip did not take or answer whole says so in
// its report instead.
constexpr std::string_view kBoardNotReady = "ERROR: board not ready";

// Action class: the opcode with value 0 to each addressed axis; "DH:" also zeroes the target.
void run_action(Command& c) {
    const uint8_t op = entry_opcode(c.entry);
    for_each_addressed_axis_selected(c, [&](uint8_t i) {
        set_qmc(op, 0);
        c.report.append_label(i);
        c.report.append_name(c.entry);
        if (op == kDefineHome) {
            set_qmc(kTarget, 0);
            close_single_axis();
        }
    });
}

// Read class: the opcode read from each addressed axis and reported.
void run_read(Command& c) {
    const uint8_t op = entry_opcode(c.entry);
    for_each_axis_then_close(
        c,
        [&](uint8_t i) {
            const int32_t v = get_qmc(op);
            c.report.append_label(i);
            c.report.append_name(c.entry);
            c.report.append_number(v);
        },
        [] {}, [] {});
}

// Parameter class: the opcode with the value to each addressed axis.
void run_parameter(Command& c) {
    const uint8_t op = entry_opcode(c.entry);
    for_each_axis_then_update(c, [&](uint8_t i) {
        set_qmc(op, c.value);
        c.report.append_label(i);
        c.report.append_name(c.entry);
    });
}

void run(Command& c) {
    switch (entry_class(c.entry)) {
        case 0x01:
            run_action(c);
            return;
        case 0x02:
            run_read(c);
            return;
        case 0x0C:
            run_parameter(c);
            return;
        default:
            break;
    }
    if (Handler h = dispatch_handler(entry_opcode(c.entry))) {
        h(c);
    } else {
        c.report.set(kNotFound);
        c.report.append_name(c.entry);
    }
}

// Fills c from the arguments; false when the axis is refused (the report then says so).
bool enter(Command& c, uint8_t axis, const CommandEntry& entry, int32_t value) {
    if constexpr (kTraits.has_error_status) {
        set_error(AXDRV_NO_ERROR);
        // A step of a command whose read failed cannot reach the chip: it says why again.
        if (read_failed()) set_error(read_failure());
    }
    c.entry = entry;
    c.value = value;
    c.axis = axis;
    c.axis_named = true;
    if constexpr (kTraits.axis255_means_all) {
        if (axis == kNoAxis) {
            c.axis = 0;
            c.axis_named = false;
        }
    }
    if (c.axis > state().InstalledAxes) {
        c.report.set(kWrongAxis);
        return false;
    }
    return true;
}

}  // namespace

void execute_into(uint8_t axis, const CommandEntry& entry, int32_t value, char* out,
                  std::size_t capacity) {
    Command c;
    LibraryState& s = state();
    const bool missed_before = s.ChipMissed;
    s.ChipMissed = false;
    if (enter(c, axis, entry, value)) run(c);
    if constexpr (!kTraits.has_error_status) {
        if (!chip_answered_since_mark()) c.report.set(kBoardNotReady);
    }
    s.ChipMissed = s.ChipMissed || missed_before;
    c.report.write_to(out, capacity);
}

void run_nested(Command& outer, uint8_t axis, const CommandEntry& entry, int32_t value) {
    execute_into(axis, entry, value, outer.scratch.text, sizeof outer.scratch.text);
}

}  // namespace tx390

using namespace tx390;

// A null report pointer runs the command and discards the report instead of crashing.
extern "C" void AXDRV_CALL execute(int32_t axis, CommandEntry entry, int32_t value, char* report) {
    ExportScope scope{__func__, axis, entry, value, OutputArgument{"report", report}};
    scope.shows_report(report);
    execute_into(static_cast<uint8_t>(axis), entry, value, report, kReportMax + 1);
}
