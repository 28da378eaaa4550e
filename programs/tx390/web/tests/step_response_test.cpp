// The step figures on small responses whose rise, overshoot and settling are known by hand or
// from the closed form of a first- and a second-order system.
#include "step_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace tx390web {
namespace {

std::vector<ResponsePoint> every_ms(const std::vector<int32_t>& positions) {
    std::vector<ResponsePoint> points;
    for (size_t i = 0; i < positions.size(); ++i)
        points.push_back({static_cast<double>(i), positions[i]});
    return points;
}

// 0 -> 1000: 10 % (100) reached at 2 ms, 90 % (900) at 6 ms; peak 1100 at 7 ms; the band is
// 20 counts (2 % of 1000), left for the last time at 8 ms (1050); the last position 999.
const std::vector<int32_t> by_hand = {0,    0,    100,  300,  500,  700, 900,
                                      1100, 1050, 1010, 1000, 1001, 999};

TEST(StepFigures, HandMadeResponse) {
    const StepFigures f = step_figures({0, 1000}, every_ms(by_hand));
    ASSERT_TRUE(f.rise_time_ms);
    EXPECT_DOUBLE_EQ(*f.rise_time_ms, 4.0);
    EXPECT_NEAR(f.overshoot_percent, 10.0, 1e-9);
    ASSERT_TRUE(f.settling_time_ms);
    EXPECT_DOUBLE_EQ(*f.settling_time_ms, 9.0);
    EXPECT_EQ(f.final_error, 1);
    EXPECT_DOUBLE_EQ(f.band_counts, 20.0);
}

TEST(StepFigures, StepDownMeasuresAsStepUp) {
    std::vector<int32_t> down;
    for (int32_t p : by_hand) down.push_back(5000 - p);
    const StepFigures f = step_figures({5000, 4000}, every_ms(down));
    EXPECT_DOUBLE_EQ(*f.rise_time_ms, 4.0);
    EXPECT_NEAR(f.overshoot_percent, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(*f.settling_time_ms, 9.0);
    EXPECT_EQ(f.final_error, -1);  // stopped 1 count above a target below
}

TEST(StepFigures, CrossingsInterpolatedBetweenSamples) {
    // 10 % (100) halfway between 0 ms (0) and 1 ms (200); 90 % (900) a quarter of the way
    // from 3 ms (800) to 4 ms (1200): 3.25 - 0.5.
    const StepFigures f = step_figures({0, 1000}, every_ms({0, 200, 500, 800, 1200, 1000}));
    EXPECT_DOUBLE_EQ(*f.rise_time_ms, 2.75);
    EXPECT_NEAR(f.overshoot_percent, 20.0, 1e-9);
}

TEST(StepFigures, UnfinishedResponses) {
    struct Case {
        const char* what;
        std::vector<int32_t> positions;
        bool rises, settles;
    };
    const Case cases[] = {
        {"never past 90 %", {0, 100, 400, 800, 850}, false, false},
        {"rises, leaves the band at the end", {0, 500, 1000, 1000, 1030}, true, false},
        {"inside the band from the first sample", {990, 1000, 1000}, true, true},
    };
    for (const Case& c : cases) {
        const StepFigures f = step_figures({0, 1000}, every_ms(c.positions));
        EXPECT_EQ(f.rise_time_ms.has_value(), c.rises) << c.what;
        EXPECT_EQ(f.settling_time_ms.has_value(), c.settles) << c.what;
    }
}

TEST(StepFigures, BandIsAShareOrAFewCounts) {
    const SettlingBand band;  // 2 %, at least 2 counts
    EXPECT_DOUBLE_EQ(band.half_width({0, 10000}), 200.0);
    EXPECT_DOUBLE_EQ(band.half_width({0, -10000}), 200.0);
    EXPECT_DOUBLE_EQ(band.half_width({100, 150}), 2.0);  // 2 % would be 1 count
    // A 50-count step ending 2 counts short is settled; 3 counts short is not.
    EXPECT_TRUE(step_figures({0, 50}, every_ms({0, 30, 48})).settling_time_ms);
    EXPECT_FALSE(step_figures({0, 50}, every_ms({0, 30, 47})).settling_time_ms);
}

TEST(StepFigures, FirstOrderSystem) {
    // y = 1 - exp(-t / tau): rise 10-90 % is tau ln 9; inside 2 % from tau ln 50 = 39.12 ms on,
    // so from the sample at 40 ms; no overshoot.
    const double tau = 10;
    std::vector<ResponsePoint> points;
    for (int t = 0; t <= 200; ++t)
        points.push_back({double(t), int32_t(std::lround(10000 * (1 - std::exp(-t / tau))))});
    const StepFigures f = step_figures({0, 10000}, points);
    EXPECT_NEAR(*f.rise_time_ms, tau * std::log(9.0), 0.05);
    EXPECT_EQ(f.overshoot_percent, 0.0);
    EXPECT_DOUBLE_EQ(*f.settling_time_ms, 40.0);
    EXPECT_EQ(f.final_error, 0);
}

TEST(StepFigures, SecondOrderSystemOvershoot) {
    // An underdamped second-order system overshoots by exp(-zeta pi / sqrt(1 - zeta^2)).
    for (double zeta : {0.3, 0.5, 0.7}) {
        const double wn = 0.2;  // rad/ms
        const double wd = wn * std::sqrt(1 - zeta * zeta);
        const double phi = std::acos(zeta);
        std::vector<ResponsePoint> points;
        for (int i = 0; i <= 4000; ++i) {
            const double t = i * 0.1;
            const double y =
                1 - std::exp(-zeta * wn * t) / std::sqrt(1 - zeta * zeta) * std::sin(wd * t + phi);
            points.push_back({t, int32_t(std::lround(100000 * y))});
        }
        const StepFigures f = step_figures({0, 100000}, points);
        const double expected =
            100 * std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta));
        EXPECT_NEAR(f.overshoot_percent, expected, 0.01) << "zeta " << zeta;
        // The 2 % envelope exp(-zeta wn t) / sqrt(1 - zeta^2) = 0.02 bounds the settling time.
        const double envelope = -std::log(0.02 * std::sqrt(1 - zeta * zeta)) / (zeta * wn);
        EXPECT_LE(*f.settling_time_ms, envelope) << "zeta " << zeta;
    }
}

TEST(StepFigures, RefusesWhatIsNoStep) {
    EXPECT_THROW(step_figures({0, 1000}, {}), std::invalid_argument);
    EXPECT_THROW(step_figures({5, 5}, every_ms({5, 5})), std::invalid_argument);
}

}  // namespace
}  // namespace tx390web
