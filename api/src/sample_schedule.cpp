#include "tx390/sample_schedule.hpp"

namespace tx390 {
namespace {

bool after(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) > 0;
}

}  // namespace

uint32_t SampleSchedule::take(uint32_t now) {
    if (!started_) start_ = due_ = now;
    started_ = true;
    last_ = now;
    return now - start_;
}

uint32_t SampleSchedule::next_due(uint32_t now) {
    due_ += interval_;
    if (after(now, due_)) due_ = now;
    // A sampler that woke late may still be in the millisecond of the sample it took: a time
    // that does not increase would break the CSV's time column.
    if (!after(due_, last_)) due_ = last_ + 1;
    return due_;
}

}  // namespace tx390
