// A scope's capture over a stream of samples: a ring holds the pre-trigger samples while the
// trigger is armed; from the trigger on the samples fill the window. Plain data, no I/O, so
// that the trigger's rules can be tested on small fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tx390/recorder.hpp"

namespace tx390web {

// What the scope shows of an axis.
enum class Channel { position, position_error, velocity, status };

// One axis in a scope sample.
struct ScopeAxis {
    int32_t position = 0;        // counts
    int32_t position_error = 0;  // counts
    double velocity = 0;         // counts/s, from this sample's position and the one before
    tx390::Status status;        // the status word
    bool in_motion = false;
};

// One sample as the scope keeps it: its number in the sampling run (consecutive, so that a
// gap proves a lost sample) and its time on the recorder's clock.
struct ScopeSample {
    uint64_t seq = 0;
    uint32_t time_ms = 0;
    std::vector<ScopeAxis> axes;
};

// Turns the recorder's samples into scope samples: numbers them and derives each axis's
// velocity from the sample before (the first sample's velocity is 0).
class SampleNumbering {
  public:
    ScopeSample next(const tx390::Sample& sample);

  private:
    uint64_t seq_ = 0;
    std::optional<tx390::Sample> previous_;
};

// The value of a channel of an axis in a sample; a status bit reads 0 or 1.
double channel_value(const ScopeAxis& axis, Channel channel, int status_bit = 0);

// What starts a capture.
struct Trigger {
    enum class Kind {
        now,      // the first sample: a free-running sweep
        move,     // an axis of the scope that was at rest is in motion
        rising,   // a channel from below the level to the level or above
        falling,  // a channel from above the level to the level or below
    };
    Kind kind = Kind::now;
    size_t axis = 0;  // for rising and falling: the index of the axis among the scope's axes
    Channel channel = Channel::position;
    int status_bit = 0;  // for Channel::status: which bit of the word, 0 to 15
    double level = 0;
};

struct CaptureSettings {
    size_t axes = 1;       // axes in each sample
    size_t length = 1000;  // samples in the window, the trigger's among them (at least 1)
    size_t pre = 0;        // of which before the trigger (less than length)
    Trigger trigger;
};

// One capture: armed until the trigger, then filling the window, then complete. A trigger
// right after arming captures the pre-trigger samples there are, fewer than `pre`: it is not
// held back until the ring is full, so that a move made at once is not missed.
class Capture {
  public:
    enum class State { armed, triggered, complete };

    // @throw std::invalid_argument for a length of 0, pre not under length, a trigger's axis
    //        index or status bit out of range.
    explicit Capture(const CaptureSettings& settings);

    // Takes the next sample (ignored once complete). @return the state after it.
    State add(const ScopeSample& sample);

    State state() const { return state_; }
    const CaptureSettings& settings() const { return settings_; }
    // The captured samples, in order: empty while armed; then the pre-trigger samples, the
    // trigger's and those after it.
    const std::vector<ScopeSample>& samples() const { return samples_; }
    // The index of the trigger's sample in samples() (valid once triggered).
    size_t trigger_index() const { return trigger_index_; }

  private:
    bool fires(const ScopeSample& sample) const;
    void keep_before(const ScopeSample& sample);

    CaptureSettings settings_;
    State state_ = State::armed;
    // The ring of pre-trigger samples: ring_[(head_ + i) % pre] is the i-th oldest.
    std::vector<ScopeSample> ring_;
    size_t head_ = 0;
    std::optional<ScopeSample> previous_;  // the sample before, for the edges
    std::vector<ScopeSample> samples_;
    size_t trigger_index_ = 0;
};

}  // namespace tx390web
