// Motion and parameter commands of the executor.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/generation.h"
#include "chip/entry.h"
#include "chip/opcodes.h"
#include "chip/table_full.h"
#include "command/route.h"

namespace tx390 {

namespace motion {

void move(Command& c);                   // "MA:", "MR:"
void go_home(Command& c);                // "GH:"
void stop(Command& c);                   // "ST:", "AB:"
void set_velocity(Command& c);           // "SV:"
void set_acceleration(Command& c);       // "SA:"
void increase_velocity(Command& c);      // "IV:"
void set_ratio(Command& c);              // "SRA:"
void read_ratio(Command& c);             // "GRA:"
void read_fixed(Command& c);             // "GPV:", "TL:", "TY:"
void report_velocity(Command& c);        // "TV:"
void motor_on(Command& c);               // "MN:"
void stop_keeping_velocity(Command& c);  // "STP:"
void restart(Command& c);                // "RET:"
void motor_off_restart(Command& c);      // "SIL:"

inline constexpr std::array<Route, 14> kCommon = {{
    {opcode_of("MA:"), move},
    {opcode_of("MR:"), move},
    {opcode_of("GH:"), go_home},
    {opcode_of("ST:"), stop},
    {opcode_of("AB:"), stop},
    {opcode_of("SV:"), set_velocity},
    {opcode_of("SA:"), set_acceleration},
    {opcode_of("IV:"), increase_velocity},
    {opcode_of("SRA:"), set_ratio},
    {opcode_of("GRA:"), read_ratio},
    {opcode_of("GPV:"), read_fixed},
    {opcode_of("TL:"), read_fixed},
    {opcode_of("TY:"), read_fixed},
    {opcode_of("TV:"), report_velocity},
}};

// In the oldest generation "MN:" and "CLP:" are plain chip actions, and a library-level code
// with these opcodes (or those of "RET:", "SIL:") is a command that is not found.
inline constexpr std::array<Route, 4> kMotor = {{
    {opcode_of("MN:"), motor_on},
    {opcode_of("STP:"), stop_keeping_velocity},
    {opcode_of("RET:"), restart},
    {opcode_of("SIL:"), motor_off_restart},
}};

constexpr auto routes() {
    if constexpr (kTraits.has_library_motor_commands) {
        std::array<Route, kCommon.size() + kMotor.size()> all{};
        std::size_t n = 0;
        for (const Route& r : kCommon) all[n++] = r;
        for (const Route& r : kMotor) all[n++] = r;
        return all;
    } else {
        return kCommon;
    }
}

}  // namespace motion

inline constexpr auto kMotionCommands = motion::routes();

}  // namespace tx390
