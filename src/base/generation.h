// The generation being built, and the named features in which the generations differ. The same
// modules are compiled once per generation; code reads these constants with `if constexpr`.
#pragma once

#ifndef AXDRV_GEN
#error "AXDRV_GEN must be defined by the build (3 = axdrv_c, 2 = axdrv_b, 1 = axdrv_a)"
#endif

namespace tx390 {

enum class Generation { A = 1, B = 2, C = 3 };
inline constexpr Generation kGeneration = static_cast<Generation>(AXDRV_GEN);

// A caller-visible error status, set by the protocol and cleared by execute/translate.
inline constexpr bool kHasErrorStatus = kGeneration != Generation::A;
// Long waits dispatch window messages (delay_pump); otherwise every wait is a busy delay_ms.
inline constexpr bool kWaitsPumpMessages = kGeneration != Generation::A;
// Set_BaseAddress forgets the selected axis.
inline constexpr bool kBaseChangeForgetsAxis = kGeneration != Generation::A;
// Axis 255 means "no axis named" and acts as 0 in execute; otherwise it is refused.
inline constexpr bool kAxis255MeansAll = kGeneration != Generation::A;
// Two motor brakes on the digital port, with BrakeBits and the BN/BF commands.
inline constexpr bool kHasBrakes = kGeneration != Generation::A;
// "MN:", "RET:", "SIL:" save the velocity setting around the motor-on command.
inline constexpr bool kMotorOnKeepsVelocity = kGeneration == Generation::C;
// `moving` answers by bit 10 set (C), bit 10 clear (B), bit 0 clear (A).
inline constexpr bool kMovingReverseSense = kGeneration == Generation::B;
// The edge search knows limit inputs and sets codes 230 to 232.
inline constexpr bool kEdgeSearchSeesLimits = kGeneration != Generation::A;
// Output channels on the digital port: 1 to 6 beside the two brake bits, or 1 to 8 without brakes.
inline constexpr int kOutputChannels = kHasBrakes ? 6 : 8;
// "CN:" and "CF:" refuse a named axis (the oldest generation takes any axis digit).
inline constexpr bool kChannelCommandsRefuseAxis = kGeneration != Generation::A;
// "WA:" waits its time; the oldest generation accepts it and returns at once.
inline constexpr bool kWaitCommandWaits = kGeneration != Generation::A;
// The status bit `moving` reads: bit 0 in axdrv_a, bit 10 (0x0400) otherwise.
inline constexpr unsigned kMovingStatusBit = kGeneration == Generation::A ? 0x0001u : 0x0400u;
// `moving` answers 1 while kMovingStatusBit is clear (axdrv_a, axdrv_b), not while it is set.
inline constexpr bool kMovingWhenBitClear = kMovingReverseSense || kGeneration == Generation::A;
// WaitStop can be cancelled with Escape (or axdrv_cancel) and then answers 3.
inline constexpr bool kWaitStopSeesEscape = kGeneration == Generation::C;
// WaitStop only compares position and target every 5 ms (no `moving`, no message pump).
inline constexpr bool kWaitStopComparesOnly = kGeneration == Generation::A;
// Pause between the two samples of the measured velocity (get_v and the TV command), in ms.
inline constexpr int kVelocitySamplePauseMs = kGeneration == Generation::A ? 2 : 5;
// "MN:", "STP:", "RET:" and "SIL:" are library-level commands (not in the oldest generation).
inline constexpr bool kHasLibraryMotorCommands = kGeneration != Generation::A;

}  // namespace tx390
