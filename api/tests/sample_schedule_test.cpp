// record's sampling times against a scripted clock: the times of the samples it writes.
#include "tx390/sample_schedule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tx390 {
namespace {

// A recording whose sampler wakes `late` ms after each due time (the clock then reads due +
// late), taking its sample as soon as it wakes; the times written, first to last.
std::vector<uint32_t> recorded_times(uint32_t interval, uint32_t first,
                                     const std::vector<uint32_t>& late) {
    SampleSchedule schedule(interval);
    std::vector<uint32_t> times{schedule.take(first)};
    uint32_t clock = first;
    for (uint32_t l : late) {
        // The sample is read and written within the same millisecond, then the wait for the
        // next one begins.
        uint32_t due = schedule.next_due(clock);
        if (static_cast<int32_t>(clock - due) < 0) clock = due;
        clock += l;
        times.push_back(schedule.take(clock));
    }
    return times;
}

TEST(SampleSchedule, OnTimeEveryIntervalFromTheFirstSample) {
    EXPECT_EQ(recorded_times(10, 5000, {0, 0, 0}), (std::vector<uint32_t>{0, 10, 20, 30}));
}

TEST(SampleSchedule, ASlowBoardGetsTheNextSampleAtOnceWithoutABurst) {
    // Woken 25 ms after the due time 10: the next is due at once (35), then every 10 again.
    EXPECT_EQ(recorded_times(10, 0, {25, 0, 0, 0}), (std::vector<uint32_t>{0, 35, 36, 46, 56}));
}

TEST(SampleSchedule, TimesAlwaysIncreaseWhenTheSamplerWakesLate) {
    // Each row: the interval and how late the sampler wakes at each sample; late by more than
    // an interval is what a loaded machine does.
    const struct {
        uint32_t interval;
        std::vector<uint32_t> late;
    } cases[] = {
        {10, {25, 0, 0}},
        {10, {10, 10, 10, 10}},
        {1, {3, 0, 1, 0, 5, 0}},
        {20, {0, 45, 0, 61, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> times = recorded_times(c.interval, 100, c.late);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_GT(times[i], times[i - 1]) << "interval " << c.interval << ", sample " << i;
    }
}

TEST(SampleSchedule, TimesCountAcrossTheClocksWrap) {
    EXPECT_EQ(recorded_times(10, 0xFFFFFFF0u, {0, 0, 0}), (std::vector<uint32_t>{0, 10, 20, 30}));
}

}  // namespace
}  // namespace tx390
