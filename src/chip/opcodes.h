// The chip opcodes the library sends or reads by name, each declared once and taken from the row
// that owns it, so that no code writes an opcode as a number that a row carries.
#pragma once

#include <cstdint>
#include <string_view>

#include "chip/table.h"

namespace tx390 {

// The opcode byte of a row, taken from the full table: it has every row, and a row's opcode is
// the same in every generation's table that has it (chip/table.h holds the tables to that), so
// that the opcodes and the dispatch routes read the same in every generation.
consteval uint8_t opcode_of(std::string_view name) {
    return entry_opcode(kFullCommandTable[row_of(kFullCommandTable, name)]);
}

// Positions, targets and moves.
inline constexpr uint8_t kTarget = opcode_of("MA:");                // 16, target position
inline constexpr uint8_t kRelativeMove = opcode_of("MR:");          // 225
inline constexpr uint8_t kActualPosition = opcode_of("TP:");        // 55
inline constexpr uint8_t kReadTarget = opcode_of("TT:");            // 74
inline constexpr uint8_t kReadCompared = opcode_of("GPP:");         // 29
inline constexpr uint8_t kCapturedPosition = opcode_of("TX:");      // 54
inline constexpr uint8_t kSetPosition = opcode_of("SAP:");          // 77, not in axdrv_a's table
inline constexpr uint8_t kPositionError = opcode_of("TF:");         // 96
inline constexpr uint8_t kDefineHome = opcode_of("DH:");            // 63
inline constexpr uint8_t kClear = opcode_of("CLR:");                // 51
inline constexpr uint8_t kSynchronise = opcode_of("SYN:");          // 71
inline constexpr uint8_t kStopKeepingVelocity = opcode_of("STP:");  // 70
// Velocity and acceleration.
inline constexpr uint8_t kVelocity = opcode_of("SV:");      // 17, velocity setting
inline constexpr uint8_t kReadVelocity = opcode_of("TY:");  // 75
inline constexpr uint8_t kAcceleration = opcode_of("SA:");  // 18
inline constexpr uint8_t kTimeCounter = opcode_of("GTI:");  // 62
// The filter.
inline constexpr uint8_t kProportionalGain = opcode_of("DP:");      // 37
inline constexpr uint8_t kIntegralGain = opcode_of("DI:");          // 38
inline constexpr uint8_t kDerivativeGain = opcode_of("DD:");        // 39
inline constexpr uint8_t kDlParameter = opcode_of("DL:");           // 40, the "DL:" parameter
inline constexpr uint8_t kReadProportionalGain = opcode_of("GP:");  // 80
// Motor, amplifier, status and the board.
inline constexpr uint8_t kMotorOn = opcode_of("MN:");           // 67
inline constexpr uint8_t kMotorOff = opcode_of("MF:");          // 66
inline constexpr uint8_t kAutoStopOff = opcode_of("ASF:");      // 68
inline constexpr uint8_t kHoldMode = opcode_of("SOH:");         // 59
inline constexpr uint8_t kStatusWord = opcode_of("TS:");        // 49
inline constexpr uint8_t kLimitLevels = opcode_of("SLS:");      // 102
inline constexpr uint8_t kReadLimitLevels = opcode_of("GLS:");  // 103
inline constexpr uint8_t kAxisCount = opcode_of("SST:");        // 56
inline constexpr uint8_t kReadVersion = opcode_of("VE:");       // 108

}  // namespace tx390
