// The command executor: runs one command table row against one axis or every installed axis.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/state.h"
#include "chip/closing.h"
#include "command/report.h"
#include "exports/exports.h"
#include "port/protocol.h"

namespace tx390 {

// One run of execute: what the handlers of the library-level commands work with.
struct Command {
    uint8_t axis = 0;        // the axis byte, with 255 turned into 0 (0: every installed axis)
    bool axis_named = true;  // false when the axis byte was 255
    CommandEntry entry{};
    int32_t value = 0;
    Report report;
    WorkReport scratch;  // report area of the nested runs; never read
};

using Handler = void (*)(Command&);

// The library-level command for an opcode byte, or null ("Command not found").
Handler dispatch_handler(uint8_t opcode);

// execute, writing its report into out (capacity bytes, at least 1; out may be null).
void execute_into(uint8_t axis, const CommandEntry& entry, int32_t value, char* out,
                  std::size_t capacity);

// A nested run for one step of a command, reporting into the outer run's scratch area.
void run_nested(Command& outer, uint8_t axis, const CommandEntry& entry, int32_t value);

// The axes a command addresses, in order: c.axis alone, or axes 1 to InstalledAxes when it is 0
// (axis 1 at least). Nothing is selected: for the commands whose steps select (or must not
// select) themselves.
template <typename Each>
void for_each_addressed_axis(const Command& c, Each each) {
    uint8_t i = c.axis == 0 ? 1 : c.axis;
    while (true) {
        each(i);
        if (c.axis != 0 || i >= state().InstalledAxes) break;
        ++i;
    }
}

// The same axes, each selected only when the cache does not name it.
template <typename Each>
void for_each_addressed_axis_selected(const Command& c, Each each) {
    for_each_addressed_axis(c, [&](uint8_t i) {
        select_if_needed(i);
        each(i);
    });
}

// All installed axes in a counting loop with unconditional selects and then close_all (none at
// all when no axis is installed), or the one axis c.axis (selected when needed) and then
// close_one.
template <typename Each, typename CloseOne, typename CloseAll>
void for_each_axis_then_close(const Command& c, Each each, CloseOne close_one, CloseAll close_all) {
    if (c.axis == 0) {
        for (int i = 1; i <= state().InstalledAxes; ++i) {
            select_axis(static_cast<uint8_t>(i));
            each(static_cast<uint8_t>(i));
        }
        close_all();
    } else {
        select_if_needed(c.axis);
        each(c.axis);
        close_one();
    }
}

// The same, closed by the update command of one axis or of every axis.
template <typename Each>
void for_each_axis_then_update(const Command& c, Each each) {
    for_each_axis_then_close(c, each, close_single_axis, close_all_axes);
}

}  // namespace tx390
