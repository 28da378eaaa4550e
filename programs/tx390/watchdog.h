// A time limit on one command: once it has run out, the library's cancel request ends the
// command's wait or edge search, as Ctrl-C does.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "driver.h"

namespace tx390cli {

class Watchdog {
  public:
    // timeout_ms < 0: no limit, and no thread.
    Watchdog(const Driver& driver, long timeout_ms);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Ends the watch (the command returned); true when the time had run out.
    bool stop();

  private:
    void watch(long timeout_ms);

    const Driver& driver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool expired_ = false;
    std::thread thread_;
};

}  // namespace tx390cli
