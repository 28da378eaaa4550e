// Trapezoidal trajectory in closed form. Time in chip ticks, positions in counts, velocity in
// counts/tick, acceleration in counts/tick^2.
#pragma once

#include <array>
#include <cstdint>

namespace tx390sim {

struct Sample {
    double position;
    double velocity;
};

class Profile {
  public:
    // Plan from position p0 moving at v0 to `target`, with cruise speed vmax and acceleration
    // amax (both taken by magnitude). The result ends on the target, or short of it at rest
    // when vmax is 0; amax 0 gives an empty plan (stop where it is).
    void plan(double p0, double v0, std::int64_t target, double vmax, double amax);

    // Position and velocity t ticks after the start of the plan (t >= 0).
    Sample at(double t);

    double duration() const { return duration_; }
    // Where the plan ends: the target exactly when it reaches it.
    std::int64_t end_position() const { return end_; }
    bool reaches_target() const { return reaches_; }
    // The commanded position at t, in whole counts: the profile rounded, but held one count
    // short of the target until the plan ends, so that reaching the target means arrival.
    std::int64_t commanded_at(double t, Sample& s);

    // Move the whole plan by delta counts (a redefinition of the position frame).
    void shift(std::int64_t delta);

  private:
    struct Segment {
        double start;  // tick at which the segment begins
        double p, v, a;
    };
    void push(double duration, double p, double v, double a);

    std::array<Segment, 4> seg_{};
    int count_ = 0;
    int cursor_ = 0;  // segment of the last sample: time only runs forward between plans
    double duration_ = 0;
    std::int64_t end_ = 0;
    bool reaches_ = false;
    double approach_ = 0;  // direction of the final segment
};

}  // namespace tx390sim
