/*
 * Turns a move into at most four constant-acceleration segments, then evaluates them by time.
 * Planning brakes to rest first if needed, then appends speed-up, cruise and braking, each
 * starting where the last ended. Sampling walks a cursor forward through them, so times must not
 * decrease until the next plan resets it.
 */
#include "profile.h"

#include <algorithm>
#include <cmath>

namespace tx390sim {

namespace {
double sign(double x) {
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}
}  // namespace

void Profile::push(double duration, double p, double v, double a) {
    // Phases of no length are dropped, so a short move has no cruise segment and start times
    // strictly increase.
    if (duration <= 0) return;
    seg_[count_++] = Segment{duration_, p, v, a};
    duration_ += duration;
}

void Profile::plan(double p, double v, std::int64_t target, double vmax, double amax) {
    count_ = 0;
    cursor_ = 0;
    duration_ = 0;
    vmax = std::fabs(vmax);
    amax = std::fabs(amax);
    reaches_ = false;
    end_ = std::llround(p);
    if (amax <= 0) return;

    const double A = amax;
    double d = static_cast<double>(target) - p;

    // Heading away, or too fast to stop before the target: come to rest first.
    if (v != 0 && (sign(v) != sign(d) || v * v / (2 * A) > std::fabs(d))) {
        const double t = std::fabs(v) / A;
        push(t, p, v, -sign(v) * A);
        p += v * t / 2;
        v = 0;
        d = static_cast<double>(target) - p;
    }

    // Any speed left here points at the target and can be braked before it, so the axis rests
    // short.
    if (vmax <= 0) {
        // No cruise speed: the update can only bring the axis to rest.
        if (v != 0) {
            const double t = std::fabs(v) / A;
            push(t, p, v, -sign(v) * A);
            p += v * t / 2;
        }
        end_ = std::llround(p);
        return;
    }
    if (d == 0 && v == 0) {
        end_ = target;
        reaches_ = true;
        return;
    }

    const double s = sign(d);
    const double D = std::fabs(d);
    const double u = std::fabs(v);  // toward the target, or 0
    double peak;
    double t1, d1;
    if (u <= vmax) {
        // Speed-up and braking together cover (2*peak^2 - u^2) / (2A); setting that equal to D
        // gives the root. From rest with D = 100 and A = 1 the peak is 10, with 50 counts each
        // way.
        peak = std::min(vmax, std::sqrt(A * D + u * u / 2));
        t1 = (peak - u) / A;
        d1 = (peak * peak - u * u) / (2 * A);
        push(t1, p, s * u, s * A);
    } else {
        peak = vmax;
        t1 = (u - vmax) / A;
        d1 = (u * u - vmax * vmax) / (2 * A);
        push(t1, p, s * u, -s * A);
    }
    const double d3 = peak * peak / (2 * A);
    // Rounding can make the difference slightly negative when there is no cruise.
    const double d2 = std::max(0.0, D - d1 - d3);
    push(d2 / peak, p + s * d1, s * peak, 0);
    push(peak / A, p + s * (d1 + d2), s * peak, -s * A);
    approach_ = s;
    end_ = target;
    reaches_ = true;
}

Sample Profile::at(double t) {
    if (count_ == 0) return {static_cast<double>(end_), 0};
    while (cursor_ + 1 < count_ && t >= seg_[cursor_ + 1].start) ++cursor_;
    const Segment& g = seg_[cursor_];
    const double tau = t - g.start;
    return {g.p + g.v * tau + g.a * tau * tau / 2, g.v + g.a * tau};
}

std::int64_t Profile::commanded_at(double t, Sample& s) {
    s = at(t);
    std::int64_t c = std::llround(s.position);
    // Moving up to 100, a position of 99.6 rounds to 100 but is given as 99.
    if (reaches_ && c == end_) c -= static_cast<std::int64_t>(approach_);
    return c;
}

void Profile::shift(std::int64_t delta) {
    const double d = static_cast<double>(delta);
    for (int i = 0; i < count_; ++i) seg_[i].p += d;
    end_ += delta;
}

}  // namespace tx390sim
