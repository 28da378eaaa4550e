#include "watchdog.h"

#include <chrono>

namespace tx390cli {
namespace {

// A request raised before the command's wait has begun does not reach that wait, so it is
// raised again at this pace until the command returns.
constexpr std::chrono::milliseconds kRepeat{10};

}  // namespace

Watchdog::Watchdog(const Driver& driver, long timeout_ms) : driver_(driver) {
    if (timeout_ms >= 0) thread_ = std::thread([this, timeout_ms] { watch(timeout_ms); });
}

Watchdog::~Watchdog() {
    stop();
}

void Watchdog::watch(long timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return stopped_; }))
        return;
    expired_ = true;
    do driver_.cancel();
    while (!wake_.wait_for(lock, kRepeat, [this] { return stopped_; }));
}

bool Watchdog::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return expired_;
}

}  // namespace tx390cli
