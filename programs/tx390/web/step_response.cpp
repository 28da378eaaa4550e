// The figures of a step response, on the response normalised to the step (0 at the start, 1 at
// the target), so that a step down is measured as one up.
#include "step_response.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tx390web {
namespace {

double progress(const Step& step, int32_t position) {
    return (static_cast<double>(position) - step.start) /
           (static_cast<double>(step.target) - step.start);
}

// The time the response first reaches the level, interpolated between the sample before and
// the sample that reached it; std::nullopt when it never does.
std::optional<double> first_reaching(const Step& step, std::span<const ResponsePoint> response,
                                     double level) {
    for (size_t i = 0; i < response.size(); ++i) {
        const double y = progress(step, response[i].position);
        if (y < level) continue;
        if (i == 0) return response[0].time_ms;
        const double y0 = progress(step, response[i - 1].position);
        const double t0 = response[i - 1].time_ms;
        return t0 + (level - y0) / (y - y0) * (response[i].time_ms - t0);
    }
    return std::nullopt;
}

}  // namespace

double SettlingBand::half_width(const Step& step) const {
    const double size = std::fabs(static_cast<double>(step.target) - step.start);
    return std::max(fraction * size, counts);
}

StepFigures step_figures(const Step& step, std::span<const ResponsePoint> response,
                         const SettlingBand& band) {
    if (response.empty()) throw std::invalid_argument("a step response needs a position");
    if (step.target == step.start) throw std::invalid_argument("a step of 0 counts");
    StepFigures figures;
    figures.band_counts = band.half_width(step);

    const auto t10 = first_reaching(step, response, 0.1);
    const auto t90 = first_reaching(step, response, 0.9);
    if (t10 && t90) figures.rise_time_ms = *t90 - *t10;

    double peak = 0;
    for (const ResponsePoint& point : response)
        peak = std::max(peak, progress(step, point.position));
    figures.overshoot_percent = std::max(0.0, peak - 1) * 100;

    // Walk back from the end while inside the band: the settling time is where that run began.
    size_t settled = response.size();
    while (settled > 0 && std::fabs(static_cast<double>(step.target) -
                                    response[settled - 1].position) <= figures.band_counts)
        --settled;
    if (settled < response.size()) figures.settling_time_ms = response[settled].time_ms;

    figures.final_error =
        static_cast<int32_t>(static_cast<int64_t>(step.target) - response.back().position);
    return figures;
}

}  // namespace tx390web
