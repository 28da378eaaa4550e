// axdrv_cancel: the application's cancel request, which ends every wait running when it is raised.
#include <atomic>

#include "platform/platform.h"
#include "tx390/axdrv_ext.h"

// The request must be raisable from a signal handler, which a lock-based atomic would not allow.
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the cancel count must be lock-free");

extern "C" void axdrv_cancel(void) {
    tx390::platform::raise_cancel();
}
