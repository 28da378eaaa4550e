// The time base of a recording: the simulated board's own clock when the library drives it
// (its fast mode lets time pass only as the clock is read, so a host-clock pause would see the
// board stand still), the host's monotonic clock otherwise.
#pragma once

#include <cstdint>

namespace tx390cli {

class BoardClock {
  public:
    // Call after the library has made its first call (the Windows DLL loads the simulator then).
    explicit BoardClock(bool simulated);
    // Milliseconds, wrapping at 32 bits.
    uint32_t now();
    // Returns once now() has reached ms (at most 2^31 - 1 ahead).
    void sleep_until(uint32_t ms);
    bool simulated() const { return ticks_ != nullptr; }

  private:
    uint32_t (*ticks_)(void) = nullptr;
    void (*sleep_)(uint32_t) = nullptr;
};

}  // namespace tx390cli
