// The tuner on the simulated board in fast mode: a step's recorded response and its figures
// against the board's documented trajectory (trapezoidal, 2500 ticks a second) and servo
// (half the error closed each ms, so about 2 ms behind); gains set and read back; gains
// written into a profile file with the rest of the file kept.
#include "tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stop_token>

#include "tuner_fixture.h"
#include "tx390/tx390.hpp"
#include "tx390sim.h"

namespace tx390web {
namespace {

// The stage profile of the tests: axis 1 "x" with soft limits -5..50 mm and gains.
const std::string kProfile =
    fixture::kHead +
    fixture::axis_x(
        "limits = { min = -5.0, max = 50.0 }\ngains = { p = 250, i = 30, d = 700 }\n"
        "registers = { DL = 2000, SMA = 77 }\n") +
    fixture::kAxisY;

class TunerOnSimulatedBoard : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(tx390sim_configure("mode=fast"), 0); }
    tx390::Board board() {
        tx390::BoardOptions options;
        options.bus = tx390::Bus::simulated;
        options.scenario = "mode=fast";
        return tx390::Board(tx390::parse_profile(kProfile), options);
    }
};

TEST_F(TunerOnSimulatedBoard, StepFiguresFollowTheTrajectory) {
    const tx390::Board b = board();
    b.command("1SV100000");  // 100000 counts/s
    b.command("1SA100");     // 250000 counts/s^2
    StepRequest request;
    request.distance = 10000;
    const StepResult r = run_step(b, request, {});
    // 10000 counts at 250000 counts/s^2 peaking below 100000 counts/s: a triangle of
    // 2 sqrt(D / A) = 400 ms; 10 % is reached at sqrt(2 * 1000 / A) = 89.4 ms and 90 % as long
    // before the end: 221.1 ms apart; 2 % short of the target 40 ms before the end. The servo's
    // lag shifts both crossings alike and the settling by about 2 ms.
    EXPECT_EQ(r.step.start, 0);
    EXPECT_EQ(r.step.target, 10000);
    ASSERT_TRUE(r.figures.rise_time_ms);
    EXPECT_NEAR(*r.figures.rise_time_ms, 221.1, 3);
    EXPECT_EQ(r.figures.overshoot_percent, 0.0);
    ASSERT_TRUE(r.figures.settling_time_ms);
    // The first sample inside the band, samples being up to 3 ms apart in fast mode.
    EXPECT_GE(*r.figures.settling_time_ms, 360);
    EXPECT_LE(*r.figures.settling_time_ms, 366);
    EXPECT_LE(std::abs(r.figures.final_error), 1);
    EXPECT_FALSE(r.stopped);
    std::printf("rise %.2f ms, settling %.2f ms, %zu samples\n", *r.figures.rise_time_ms,
                *r.figures.settling_time_ms, r.response.size());
    // The recording ends once settled (100 ms inside the band after the trajectory's end at
    // 400 ms), not at the 3 s limit. (In fast mode a sample's reads take simulated time of their
    // own: the samples are a few ms apart.)
    EXPECT_GE(r.response.back().time_ms, 500);
    EXPECT_LT(r.response.back().time_ms, 1000);
}

TEST_F(TunerOnSimulatedBoard, StepFromWhereTheAxisStands) {
    const tx390::Board b = board();
    b.command("1SV100000");
    b.command("1SA100");
    b.command("1MA3000");
    ASSERT_EQ(b.axis(1).wait(), tx390::WaitResult::done);
    const int32_t at = b.axis(1).position();
    StepRequest request;
    request.distance = -2000;
    const StepResult r = run_step(b, request, {});
    EXPECT_EQ(r.step.start, at);
    EXPECT_EQ(r.step.target, at - 2000);
    EXPECT_LE(std::abs(b.axis(1).position() - (at - 2000)), 1);
}

TEST_F(TunerOnSimulatedBoard, StepRefusals) {
    const tx390::Board b = board();
    const tx390::Axis x = b.axis(1);
    StepRequest step;
    step.distance = 1000;
    // At power-up the velocity and acceleration settings are 0: the step would never move.
    EXPECT_THROW(run_step(b, step, {}), std::runtime_error);
    b.command("1SV100000");
    EXPECT_THROW(run_step(b, step, {}), std::runtime_error);  // the acceleration still 0
    b.command("1SA100");
    b.command("1MA5000");
    EXPECT_THROW(run_step(b, step, {}), std::runtime_error);  // in motion
    ASSERT_EQ(x.wait(), tx390::WaitResult::done);

    step.distance = 46000;  // to 51 mm: beyond the soft limit max = 50 mm
    EXPECT_THROW(run_step(b, step, {}), tx390::LimitError);
    EXPECT_EQ(x.target(), 5000);  // nothing sent
    step.distance = 0;
    EXPECT_THROW(run_step(b, step, {}), std::invalid_argument);
}

TEST_F(TunerOnSimulatedBoard, StopRequestEndsTheStepAndStopsTheAxis) {
    const tx390::Board b = board();
    b.command("1SV1000");  // 40 s for the step
    b.command("1SA100");
    std::stop_source stop;
    stop.request_stop();
    StepRequest request;
    request.distance = 40000;
    const StepResult r = run_step(b, request, stop.get_token());
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.figures.settling_time_ms);
    ASSERT_EQ(b.axis(1).wait(tx390::Limits::after(std::chrono::seconds(5))),
              tx390::WaitResult::done);
    EXPECT_LT(b.axis(1).position(), 1000);  // stopped, far short of 40000
}

TEST_F(TunerOnSimulatedBoard, GainsSetAndReadBack) {
    const tx390::Board b = board();
    const GainValues gains = {{"DP", 300},  {"DI", 12},  {"DD", 900},
                              {"DL", 1500}, {"SPE", 40}, {"DF", 7}};
    set_gains(b.axis(2), gains);
    EXPECT_EQ(read_gains(b.axis(2)), gains);
    set_gains(b.axis(2), {{"DP", 301}});  // only what is given
    EXPECT_EQ(read_gains(b.axis(2)).at("DP"), 301);
    EXPECT_EQ(read_gains(b.axis(2)).at("DD"), 900);
}

TEST_F(TunerOnSimulatedBoard, GainsRefusedBeforeAnythingIsSent) {
    const tx390::Board b = board();
    set_gains(b.axis(1), {{"DP", 100}});
    for (const GainValues& bad :
         {GainValues{{"DP", 5}, {"XX", 1}}, GainValues{{"DP", 5}, {"DD", 65536}},
          GainValues{{"DP", 5}, {"DI", -1}}})
        EXPECT_THROW(set_gains(b.axis(1), bad), std::invalid_argument);
    EXPECT_EQ(read_gains(b.axis(1)).at("DP"), 100);
}

TEST(TunerProfile, GainsWrittenIntoTheFileTheRestKept) {
    const auto file = std::filesystem::path(testing::TempDir()) / "tuner_profile.toml";
    std::ofstream(file) << kProfile;
    save_gains(file, 1, {{"DP", 400}, {"DI", 0}, {"DD", 650}, {"DL", 1800}, {"DF", 3}});

    tx390::Profile expected = tx390::parse_profile(kProfile);
    expected.axes[0].gains = {400, 0, 650};
    expected.axes[0].registers = {{"DL", 1800}, {"SMA", 77}, {"DF", 3}};
    EXPECT_EQ(tx390::load_profile(file), expected);
    std::filesystem::remove(file);
}

TEST(TunerProfile, FailuresLeaveTheFileAsItWas) {
    const auto dir = std::filesystem::path(testing::TempDir());
    EXPECT_THROW(save_gains(dir / "no_such_profile.toml", 1, {{"DP", 1}}), tx390::ProfileError);
    const auto file = dir / "tuner_profile_axis.toml";
    std::ofstream(file) << kProfile;
    EXPECT_THROW(save_gains(file, 3, {{"DP", 1}}), std::invalid_argument);  // no axis 3
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kProfile);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace tx390web
