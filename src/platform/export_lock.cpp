#include "platform/export_lock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tx390::platform {

namespace {

// A lock word instead of std::mutex: every export takes it, nearly always uncontended, and there
// one compare-exchange and one exchange are the whole cost. A thread that finds it held spins a
// little (the holder may be between two short exchanges) and then sleeps on a condition
// variable (with std::atomic::wait the MinGW build hung under Wine).
enum LockWord : int { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };
std::atomic<int> g_word{kFree};
std::mutex g_sleep_mutex;
std::condition_variable g_woken;
// Read by other threads to tell whether the caller already holds the lock; written only by the
// holder.
std::atomic<std::thread::id> g_owner{};
int g_depth = 0;  // touched only by the holder

constexpr int kSpins = 100;

bool held_by_this_thread() {
    return g_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

[[gnu::noinline]] void acquire_contended() {
    for (int i = 0; i < kSpins; ++i) {
        int expected = kFree;
        if (g_word.load(std::memory_order_relaxed) == kFree &&
            g_word.compare_exchange_weak(expected, kHeld, std::memory_order_acquire))
            return;
    }
    // Marked as slept on before sleeping, so that the holder's release wakes a sleeper; a thread
    // that takes it this way keeps the mark, which at worst costs one needless wake. The mark and
    // the sleep are one step under the sleep mutex, which the release takes to wake: no wake is
    // lost between them.
    std::unique_lock<std::mutex> sleeping(g_sleep_mutex);
    while (g_word.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        g_woken.wait(sleeping);
}

void acquire() {
    int expected = kFree;
    if (!g_word.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) [[unlikely]]
        acquire_contended();
}

// Out of line, so that the uncontended release keeps no frame for the lock guard.
[[gnu::noinline]] void wake_sleeper() {
    const std::lock_guard<std::mutex> waking(g_sleep_mutex);
    g_woken.notify_one();
}

void release() {
    if (g_word.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) [[unlikely]]
        wake_sleeper();
}

void take(std::thread::id self, int depth) {
    acquire();
    g_owner.store(self, std::memory_order_relaxed);
    g_depth = depth;
}

int let_go() {
    const int depth = g_depth;
    g_depth = 0;
    g_owner.store(std::thread::id{}, std::memory_order_relaxed);
    release();
    return depth;
}

}  // namespace

int lock_exports() {
    const std::thread::id self = std::this_thread::get_id();
    if (g_owner.load(std::memory_order_relaxed) == self) return ++g_depth;
    take(self, 1);
    return 1;
}

void unlock_exports() {
    if (g_depth > 1) {
        --g_depth;
    } else {
        let_go();
    }
}

ExportsUnlocked::ExportsUnlocked() : depth_(held_by_this_thread() ? let_go() : 0) {}

ExportsUnlocked::~ExportsUnlocked() {
    if (depth_ > 0) take(std::this_thread::get_id(), depth_);
}

}  // namespace tx390::platform
