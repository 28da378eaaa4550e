// The time base of a recording: the simulated board's own clock when the library drives it,
// the host's monotonic clock otherwise.
#pragma once

#include <cstdint>
#include <stop_token>

/** @file
 * BoardClock: the time base of a recording and of Axis::wait(). */

namespace tx390 {

/** Milliseconds of the simulated board's own clock when it drives the bus (its fast mode lets
 * time pass only as the clock is read, so a host-clock pause would see the board stand still),
 * of the host's monotonic clock otherwise. */
class BoardClock {
  public:
    /** Make it after the library has made its first call (the Windows DLL loads the simulator
     * then). @param simulated whether the simulated board drives the bus (Board::simulated());
     * its clock is taken from the instance the driver loaded. */
    explicit BoardClock(bool simulated);
    /** @return the time in ms, wrapping at 32 bits; in fast mode each call advances it by 1. */
    uint32_t now();
    /** Returns once now() has reached ms (at most 2^31 - 1 ahead), or soon after a stop is
     * requested. @param ms the time. @param stop ends the sleep early. */
    void sleep_until(uint32_t ms, std::stop_token stop = {});
    /** @return whether the simulated board's clock is used. */
    bool simulated() const { return ticks_ != nullptr; }

  private:
    uint32_t (*ticks_)(void) = nullptr;
    void (*sleep_)(uint32_t) = nullptr;
};

}  // namespace tx390
