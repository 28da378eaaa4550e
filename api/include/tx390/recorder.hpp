// Samples chosen axes at a fixed interval on a thread of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <stop_token>
#include <thread>
#include <vector>

#include "tx390/board.hpp"

/** @file
 * Recorder: axes sampled at a fixed interval on a thread of its own, on the board's clock. */

namespace tx390 {

/** One axis in a sample. */
struct AxisSample {
    int axis = 0;                ///< the axis number
    int32_t position = 0;        ///< the actual position, counts
    int32_t position_error = 0;  ///< commanded minus actual, counts (-32768 to 32767)
    Status status;               ///< the status word
    bool in_motion = false;      ///< Driver::in_motion(), in one sense for every generation
};

/** One sample of the recorded axes. */
struct Sample {
    /** ms since the first sample, which is 0; each later one is greater than the one before. */
    uint32_t time_ms = 0;
    std::vector<AxisSample> axes;  ///< the axes in the order given
};

/** What a recording samples and where the samples go. */
struct Recording {
    std::vector<int> axes;                   ///< the axes, 1 to 4, in this order
    std::chrono::milliseconds interval{10};  ///< the sampling interval, 1 ms or more
    /** Called on the recording's thread with each sample; false ends the recording. */
    std::function<bool(const Sample&)> on_sample;
    /** Called on the recording's thread right after the first sample, before the second is
     * due: for commands that must run on the sampling thread (in the simulated board's fast
     * mode time passes only as the clock is read, so a thread of their own would race the
     * sampling clock). False ends the recording. Unset: nothing. */
    std::function<bool()> after_first_sample;
};

/** Samples axes (position, position error, status) every interval on a thread of its own, on
 * the board's clock: the simulated board's own clock when it drives the bus, the host's
 * monotonic clock otherwise. Each sample carries the time read when it was taken, and the next
 * is never due within the millisecond of the one before, so that the times strictly increase,
 * also when the thread wakes late (the next sample then comes at once; SampleSchedule). A
 * sample's reads are the library's calls like any other: they run between the calls of other
 * threads, and between a wait's polls. */
class Recorder {
  public:
    /** Starts the recording and returns once its first sample has been taken (and
     * after_first_sample has run), so that what the caller does next is recorded.
     * @param board the board. @param recording what and how.
     * @throw std::invalid_argument for an axis outside 1 to 4, no axis, an interval under 1 ms
     *        or no on_sample (an axis the board lacks reads 0, and ErrorStatus 51 tells); what the
     * first sample or after_first_sample threw. */
    Recorder(const Board& board, Recording recording);
    /** Ends the recording (stop()). */
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /** Ends the recording after the sample in progress and waits for its thread. */
    void stop();
    /** Waits until the recording has ended by itself (on_sample or after_first_sample
     * answered false). @throw what on_sample or a sample's read threw on the thread. */
    void wait();

  private:
    void record_first_then(std::stop_token stop, std::promise<void>& first);
    Sample take(uint32_t time_ms) const;

    Board board_;
    Recording recording_;
    std::exception_ptr error_;
    std::jthread thread_;
};

}  // namespace tx390
