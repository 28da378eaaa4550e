// All library-wide state, under the names the board's documentation gives it, in one place so
// that one glance shows all of it and a test can start from a fresh library.
#pragma once

#include <cstdint>

namespace tx390 {

inline constexpr uint16_t kDefaultBaseAddress = 528;
// Per-axis storage (labels, snapshots, the get_pos4 array) has room for four axes.
inline constexpr uint8_t kMaxAxes = 4;
inline constexpr uint8_t kNoAxis = 255;

struct LibraryState {
    uint16_t BaseAddress = kDefaultBaseAddress;
    uint16_t DataPort = kDefaultBaseAddress;
    uint16_t CommandPort = kDefaultBaseAddress + 1;
    uint16_t ConfigPort = kDefaultBaseAddress + 2;
    uint16_t DigitalPort = kDefaultBaseAddress + 3;
    uint8_t CurrentAxis = kNoAxis;
    uint8_t InstalledAxes = kMaxAxes;
    uint8_t ErrorStatus = 0;
    uint8_t OutputState = 0;
    uint8_t BrakeBits = 0;
    // Not the board's: the chip out of reach for the command running (see port/protocol.h).
    // SelectFailure: the code of a select that a command needed and that failed or was refused
    // (50, 51), until the next select succeeds. ReadFailure: the code of a read that got no
    // answer (10, 12, or the select's code when the select failed), until the command ends.
    // While either is set nothing reaches the chip, so that no part of a command meant for one
    // axis lands on another and nothing computed from a value never read is sent.
    uint8_t SelectFailure = 0;
    uint8_t ReadFailure = 0;
    // Set by every exchange the chip did not take or answer since the mark a command or a poll
    // made (port/protocol.h).
    bool ChipMissed = false;
};

namespace detail {
// Visible here so that every access inlines to one load: no call per port access.
extern constinit LibraryState g_state;
}  // namespace detail

inline LibraryState& state() {
    return detail::g_state;
}

// Each export starts with the chip reachable (ExportScope does this for the outermost one).
inline void reset_chip_gate() {
    LibraryState& s = state();
    s.SelectFailure = 0;
    s.ReadFailure = 0;
    s.ChipMissed = false;
}

// Back to the values the library has before its load-time step (for tests).
void reset_state();

}  // namespace tx390
