// The limits of one call that may wait: once the time has run out or a stop is requested, the
// library's cancel request ends the call's wait or edge search, as Ctrl-C does in the tools.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "tx390/board.hpp"
#include "tx390/driver.hpp"

namespace tx390 {

class Watchdog {
  public:
    // No timeout and a stop token that can never be requested: no thread.
    Watchdog(const Driver& driver, const Limits& limits);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Ends the watch (the call returned); what ran out, or done when nothing did.
    WaitResult stop();

  private:
    void watch(std::optional<std::chrono::milliseconds> timeout);

    const Driver& driver_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::stop_token stop_;
    bool returned_ = false;
    WaitResult ended_ = WaitResult::done;
    std::thread thread_;
};

}  // namespace tx390
