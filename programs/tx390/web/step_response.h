// The figures of a step response: rise time, overshoot, settling time and final error of an
// axis's positions after a step of its target.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tx390web {

// One position of the response, at its time since the step was commanded.
struct ResponsePoint {
    double time_ms = 0;
    int32_t position = 0;
};

// What a step was: from where to where.
struct Step {
    int32_t start = 0;   // the position when the step was commanded, counts
    int32_t target = 0;  // where the step goes, counts (not equal to start)
};

// The settling band: the larger of a share of the step and a number of counts (a servo at
// rest dithers by a count or two, which a small step's share would take for unsettled).
struct SettlingBand {
    double fraction = 0.02;  // of the step's size
    double counts = 2;       // at least this, counts
    // The band's half-width for a step, counts.
    double half_width(const Step& step) const;
};

// The figures. A time is std::nullopt when the response never got there within the
// recording: no rise past 90 %, or still outside the band at its end.
struct StepFigures {
    std::optional<double> rise_time_ms;  // from 10 % to 90 % of the step
    double overshoot_percent = 0;        // the furthest travel past the target, % of the step
    // From the step's command to the time after which every position lies within the band.
    std::optional<double> settling_time_ms;
    int32_t final_error = 0;  // target minus the last position, counts
    double band_counts = 0;   // the settling band's half-width used, counts
};

// The figures of a response. The crossings of 10 % and 90 % are interpolated between the
// samples; the settling time is the time of the first sample of the run of samples inside the
// band that lasts to the end. @throw std::invalid_argument for no point, or a step of size 0.
StepFigures step_figures(const Step& step, std::span<const ResponsePoint> response,
                         const SettlingBand& band = {});

}  // namespace tx390web
