#include "platform/export_lock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace tx390::platform {

namespace {

std::mutex g_mutex;
// Read by other threads to tell whether the caller already holds the lock; written only by the
// holder.
std::atomic<std::thread::id> g_owner{};
int g_depth = 0;  // touched only by the holder

bool held_by_this_thread() {
    return g_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void take(int depth) {
    g_mutex.lock();
    g_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    g_depth = depth;
}

int let_go() {
    const int depth = g_depth;
    g_depth = 0;
    g_owner.store(std::thread::id{}, std::memory_order_relaxed);
    g_mutex.unlock();
    return depth;
}

}  // namespace

int lock_exports() {
    if (held_by_this_thread()) return ++g_depth;
    take(1);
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
    if (depth_ > 0) take(depth_);
}

}  // namespace tx390::platform
