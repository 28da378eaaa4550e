// The scope's capture: numbering, channels and the trigger over the sample stream.
#include "scope_capture.h"

#include <stdexcept>

namespace tx390web {

// Numbers the recorder's samples, derives velocities, and runs a one-shot capture that keeps a
// sliding history until its trigger fires and then fills the rest of the window. Edges are judged
// between consecutive samples, so samples must arrive in order. Nothing here locks; ScopeRun calls
// it under its own mutex.
ScopeSample SampleNumbering::next(const tx390::Sample& sample) {
    ScopeSample out;
    out.seq = seq_++;
    out.time_ms = sample.time_ms;
    out.axes.reserve(sample.axes.size());
    for (size_t i = 0; i < sample.axes.size(); ++i) {
        const tx390::AxisSample& a = sample.axes[i];
        ScopeAxis axis{a.position, a.position_error, 0.0, a.status, a.in_motion};
        // Velocity stays 0 without an earlier sample of the axis or when time has not advanced,
        // which also keeps the unsigned time difference from wrapping or being zero. Example: 10
        // counts in 2 ms give 10 * 1000 / 2 = 5000 counts/s.
        if (previous_ && i < previous_->axes.size() && sample.time_ms > previous_->time_ms) {
            // Wide: a move across the 32-bit wrap must not read as a huge jump.
            const int64_t moved = static_cast<int64_t>(a.position) - previous_->axes[i].position;
            axis.velocity = static_cast<double>(moved) * 1000.0 /
                            static_cast<double>(sample.time_ms - previous_->time_ms);
        }
        out.axes.push_back(axis);
    }
    previous_ = sample;
    return out;
}

double channel_value(const ScopeAxis& axis, Channel channel, int status_bit) {
    switch (channel) {
        case Channel::position:
            return axis.position;
        case Channel::position_error:
            return axis.position_error;
        case Channel::velocity:
            return axis.velocity;
        case Channel::status:
            return (axis.status.word >> status_bit) & 1u;
    }
    return 0;
}

Capture::Capture(const CaptureSettings& settings) : settings_(settings) {
    if (settings.length == 0) throw std::invalid_argument("a capture of 0 samples");
    if (settings.pre >= settings.length)
        throw std::invalid_argument("the pre-trigger samples must be fewer than the window's");
    const Trigger& t = settings.trigger;
    const bool on_channel = t.kind == Trigger::Kind::rising || t.kind == Trigger::Kind::falling;
    if (on_channel && t.axis >= settings.axes)
        throw std::invalid_argument("the trigger's axis is not among the scope's axes");
    if (settings.trigger.status_bit < 0 || settings.trigger.status_bit > 15)
        throw std::invalid_argument("a status bit is 0 to 15");
    ring_.reserve(settings.pre);
    samples_.reserve(settings.length);
}

bool Capture::fires(const ScopeSample& sample) const {
    const Trigger& t = settings_.trigger;
    if (t.kind == Trigger::Kind::now) return true;
    if (!previous_) return false;  // an edge needs the sample before
    if (t.kind == Trigger::Kind::move) {
        for (size_t i = 0; i < sample.axes.size() && i < previous_->axes.size(); ++i)
            if (sample.axes[i].in_motion && !previous_->axes[i].in_motion) return true;
        return false;
    }
    // A sample may carry fewer axes than the settings promised; such a sample cannot fire an edge.
    if (t.axis >= sample.axes.size() || t.axis >= previous_->axes.size()) return false;
    const double before = channel_value(previous_->axes[t.axis], t.channel, t.status_bit);
    const double now = channel_value(sample.axes[t.axis], t.channel, t.status_bit);
    // Strict on one side only, so a value resting on the level does not fire again: with level
    // 100, 99 to 100 rises, 100 to 101 does not.
    if (t.kind == Trigger::Kind::rising) return before < t.level && now >= t.level;
    return before > t.level && now <= t.level;
}

void Capture::keep_before(const ScopeSample& sample) {
    if (settings_.pre == 0) return;
    if (ring_.size() < settings_.pre) {
        ring_.push_back(sample);
        return;
    }
    // The ring is full, so head_ is the oldest slot: overwrite it, and the next slot becomes the
    // oldest.
    ring_[head_] = sample;
    head_ = (head_ + 1) % settings_.pre;
}

Capture::State Capture::add(const ScopeSample& sample) {
    switch (state_) {
        case State::complete:
            return state_;
        case State::armed:
            if (!fires(sample)) {
                keep_before(sample);
                previous_ = sample;
                return state_;
            }
            // Unrolls oldest first. A ring that never filled still has head_ at 0, so taking the
            // index modulo its size holds for it too.
            for (size_t i = 0; i < ring_.size(); ++i)
                samples_.push_back(std::move(ring_[(head_ + i) % ring_.size()]));
            ring_.clear();
            // Taken before the trigger's sample is appended, so it is that sample's index.
            trigger_index_ = samples_.size();
            state_ = State::triggered;
            break;
        case State::triggered:
            break;
    }
    samples_.push_back(sample);
    // Counts from the trigger, not from the window's start: with length 10 and pre 4, six samples
    // complete it, even if only two came before.
    if (samples_.size() - trigger_index_ >= settings_.length - settings_.pre)
        state_ = State::complete;
    return state_;
}

}  // namespace tx390web
