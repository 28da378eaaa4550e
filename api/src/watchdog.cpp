#include "watchdog.h"

#include <chrono>

namespace tx390 {
namespace {

// A request raised before the call's wait has begun does not reach that wait, so it is raised
// again at this pace until the call returns.
constexpr std::chrono::milliseconds kRepeat{10};

}  // namespace

Watchdog::Watchdog(const Driver& driver, const Limits& limits)
    : driver_(driver), stop_(limits.stop) {
    if (limits.timeout || stop_.stop_possible())
        thread_ = std::thread([this, timeout = limits.timeout] { watch(timeout); });
}

Watchdog::~Watchdog() {
    stop();
}

void Watchdog::watch(std::optional<std::chrono::milliseconds> timeout) {
    // The stop token's callback wakes the wait below; made before the lock is taken, since
    // it runs at once when the stop was requested already.
    std::stop_callback on_stop(stop_, [this] {
        std::lock_guard<std::mutex> guard(mutex_);
        wake_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    const auto over = [this] { return returned_ || stop_.stop_requested(); };
    const bool woken =
        timeout ? wake_.wait_for(lock, *timeout, over) : (wake_.wait(lock, over), true);
    if (returned_) return;
    ended_ = woken ? WaitResult::stop_requested : WaitResult::timed_out;
    do driver_.cancel();
    while (!wake_.wait_for(lock, kRepeat, [this] { return returned_; }));
}

WaitResult Watchdog::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        returned_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return ended_;
}

}  // namespace tx390
