// The scope's trigger and pre-trigger ring on short sample streams: where the capture starts,
// which samples it keeps, and that they are consecutive.
#include "scope_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tx390web {
namespace {

// A stream of one-axis samples, one a ms, numbered from 0, with these positions; the axis is in
// motion where its position differs from the sample before (the first: from the one after).
std::vector<ScopeSample> stream(const std::vector<int32_t>& positions) {
    std::vector<ScopeSample> out;
    for (size_t i = 0; i < positions.size(); ++i) {
        ScopeAxis a;
        a.position = positions[i];
        const size_t other = i == 0 ? 1 : i - 1;
        a.in_motion = other < positions.size() && positions[i] != positions[other];
        out.push_back({i, static_cast<uint32_t>(i), {a}});
    }
    return out;
}

// The seq of every captured sample.
std::vector<uint64_t> captured(const Capture& capture) {
    std::vector<uint64_t> seqs;
    for (const ScopeSample& s : capture.samples()) seqs.push_back(s.seq);
    return seqs;
}

Capture run(const CaptureSettings& settings, const std::vector<ScopeSample>& samples) {
    Capture capture(settings);
    for (const ScopeSample& s : samples) capture.add(s);
    return capture;
}

TEST(ScopeCapture, LevelCrossingWithPreTrigger) {
    // Crosses 50 rising between sample 5 (40) and 6 (60): the window of 6 starts 2 before.
    const auto samples = stream({0, 10, 20, 30, 35, 40, 60, 80, 100, 120, 140, 160});
    CaptureSettings s{1, 6, 2, {Trigger::Kind::rising, 0, Channel::position, 0, 50}};
    const Capture c = run(s, samples);
    EXPECT_EQ(c.state(), Capture::State::complete);
    EXPECT_EQ(captured(c), (std::vector<uint64_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(c.trigger_index(), 2u);
    EXPECT_EQ(c.samples()[c.trigger_index()].axes[0].position, 60);
}

TEST(ScopeCapture, TriggerKinds) {
    struct Case {
        const char* what;
        Trigger trigger;
        std::vector<int32_t> positions;
        std::optional<uint64_t> fires_at;  // the trigger sample's seq; none: stays armed
    };
    using K = Trigger::Kind;
    const Case cases[] = {
        {"rising reaches the level exactly",
         {K::rising, 0, Channel::position, 0, 50},
         {0, 20, 50, 70},
         2},
        {"rising ignores a fall through the level",
         {K::rising, 0, Channel::position, 0, 50},
         {90, 60, 40, 20},
         {}},
        {"rising: above the level when armed is no edge",
         {K::rising, 0, Channel::position, 0, 50},
         {60, 70, 80},
         {}},
        {"rising: from the level itself is no crossing",
         {K::rising, 0, Channel::position, 0, 50},
         {50, 70, 90},
         {}},
        {"falling: from the level itself is no crossing",
         {K::falling, 0, Channel::position, 0, 50},
         {50, 30, 10},
         {}},
        {"falling", {K::falling, 0, Channel::position, 0, 50}, {90, 60, 40, 20}, 2},
        {"falling ignores a rise", {K::falling, 0, Channel::position, 0, 50}, {0, 20, 60, 80}, {}},
        {"negative level", {K::falling, 0, Channel::position, 0, -100}, {0, -50, -99, -101}, 3},
        {"velocity rising past 15000 counts/s",
         {K::rising, 0, Channel::velocity, 0, 15000},
         {0, 10, 20, 40},
         3},
        {"move: the first motion", {K::move, 0, Channel::position, 0, 0}, {5, 5, 5, 6, 9}, 3},
        {"move: motion already under way is not the next",
         {K::move, 0, Channel::position, 0, 0},
         {0, 5, 10, 15},
         {}},
        {"now: the first sample", {K::now, 0, Channel::position, 0, 0}, {7, 8}, 0},
    };
    for (const Case& c : cases) {
        // Velocities as the numbering derives them: counts a ms times 1000.
        SampleNumbering numbering;
        std::vector<ScopeSample> samples;
        for (const ScopeSample& s : stream(c.positions)) {
            tx390::Sample raw{
                s.time_ms, {tx390::AxisSample{1, s.axes[0].position, 0, {}, s.axes[0].in_motion}}};
            samples.push_back(numbering.next(raw));
        }
        const Capture capture = run({1, 2, 0, c.trigger}, samples);
        if (!c.fires_at) {
            EXPECT_EQ(capture.state(), Capture::State::armed) << c.what;
            EXPECT_TRUE(capture.samples().empty()) << c.what;
        } else {
            ASSERT_NE(capture.state(), Capture::State::armed) << c.what;
            EXPECT_EQ(capture.samples().front().seq, *c.fires_at) << c.what;
        }
    }
}

TEST(ScopeCapture, StatusBitTrigger) {
    // Bit 10 (in motion) of the status word comes on in the third sample.
    std::vector<ScopeSample> samples = stream({0, 0, 0, 0});
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i].axes[0].status.word = i >= 2 ? 0x0501 : 0x0101;
    Trigger t{Trigger::Kind::rising, 0, Channel::status, 10, 0.5};
    const Capture c = run({1, 4, 1, t}, samples);
    EXPECT_EQ(c.trigger_index(), 1u);
    EXPECT_EQ(captured(c), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(c.state(), Capture::State::triggered);  // one more sample fills the window
}

TEST(ScopeCapture, EarlyTriggerKeepsThePreTriggerThereIs) {
    // A move in the third sample, with 5 pre-trigger samples wanted: two are there.
    const Capture c = run({1, 8, 5, {Trigger::Kind::move}}, stream({0, 0, 3, 6, 9, 12, 15}));
    EXPECT_EQ(captured(c), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(c.trigger_index(), 2u);
    EXPECT_EQ(c.state(), Capture::State::complete);  // 3 after the trigger's own: 8 - 5
}

TEST(ScopeCapture, RingKeepsTheLatestSamplesInOrder) {
    // 30 samples at rest wrap a ring of 4 several times; then the move.
    std::vector<int32_t> positions(30, 0);
    positions.push_back(1);
    positions.push_back(2);
    const Capture c = run({1, 6, 4, {Trigger::Kind::move}}, stream(positions));
    EXPECT_EQ(captured(c), (std::vector<uint64_t>{26, 27, 28, 29, 30, 31}));
    EXPECT_EQ(c.state(), Capture::State::complete);
}

TEST(ScopeCapture, CompleteTakesNoMore) {
    Capture c({1, 3, 0, {Trigger::Kind::now}});
    for (const ScopeSample& s : stream({1, 2, 3, 4, 5})) c.add(s);
    EXPECT_EQ(captured(c), (std::vector<uint64_t>{0, 1, 2}));
}

TEST(ScopeCapture, NumberingDerivesVelocityAcrossGaps) {
    SampleNumbering n;
    const auto at = [](int axis, int32_t position) {
        tx390::AxisSample a;
        a.axis = axis;
        a.position = position;
        return a;
    };
    const ScopeSample a = n.next({0, {at(1, 100), at(2, -5)}});
    const ScopeSample b = n.next({1, {at(1, 130), at(2, -5)}});
    const ScopeSample c = n.next({4, {at(1, 100), at(2, 2147483647)}});
    EXPECT_EQ(a.seq, 0u);
    EXPECT_EQ(b.seq, 1u);
    EXPECT_EQ(c.seq, 2u);
    EXPECT_EQ(a.axes[0].velocity, 0.0);
    EXPECT_EQ(b.axes[0].velocity, 30000.0);              // 30 counts in 1 ms
    EXPECT_EQ(c.axes[0].velocity, -10000.0);             // -30 counts in 3 ms
    EXPECT_EQ(c.axes[1].velocity, 2147483652000.0 / 3);  // wide: no 32-bit wrap
}

TEST(ScopeCapture, RefusesImpossibleSettings) {
    using K = Trigger::Kind;
    const CaptureSettings bad[] = {
        {1, 0, 0, {K::now}},
        {1, 5, 5, {K::now}},
        {2, 5, 1, {K::rising, 2, Channel::position, 0, 0}},
        {1, 5, 1, {K::rising, 0, Channel::status, 16, 0.5}},
    };
    for (const CaptureSettings& s : bad) EXPECT_THROW(Capture{s}, std::invalid_argument);
}

}  // namespace
}  // namespace tx390web
