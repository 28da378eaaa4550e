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
    // Not the board's: true after a select that a command needed failed or was refused, until
    // the next select succeeds or the next export begins. While it holds, nothing reaches the
    // chip, so that no part of a command meant for one axis lands on another.
    bool SelectionLost = false;
};

namespace detail {
// Visible here so that every access inlines to one load: no call per port access.
extern constinit LibraryState g_state;
}  // namespace detail

inline LibraryState& state() {
    return detail::g_state;
}

// Back to the values the library has before its load-time step (for tests).
void reset_state();

}  // namespace tx390
