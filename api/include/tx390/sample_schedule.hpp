// When a recording takes its samples.
#pragma once

#include <cstdint>

/** @file
 * SampleSchedule: when a recording takes its samples. */

namespace tx390 {

/** When a recording takes its samples: every interval from the first, the next one at once
 * when the board was slower than the interval (no burst to catch up), and never in the
 * millisecond of the sample before, so that the times written always increase. Each sample is
 * written with the time read when it was taken. */
class SampleSchedule {
  public:
    /** @param interval_ms the interval, ms. */
    explicit SampleSchedule(uint32_t interval_ms) : interval_(interval_ms) {}
    /** A sample read at now. @param now the recording clock's ms (wrapping).
     * @return its time since the first sample. */
    uint32_t take(uint32_t now);
    /** @param now the clock's ms now. @return the clock's ms at which the next sample is due. */
    uint32_t next_due(uint32_t now);

  private:
    uint32_t interval_;
    bool started_ = false;
    uint32_t start_ = 0, due_ = 0, last_ = 0;
};

}  // namespace tx390
