#include "board_clock.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tx390cli {
namespace {

// The simulated board's clock functions (tx390sim.h), from the instance the driver loaded.
void* simulator_symbol(const char* name) {
#ifdef _WIN32
    HMODULE module = GetModuleHandleA("tx390sim.dll");
    return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
#else
    // The driver loads it into the global scope.
    return dlsym(RTLD_DEFAULT, name);
#endif
}

bool before(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

BoardClock::BoardClock(bool simulated) {
    if (!simulated) return;
    ticks_ = reinterpret_cast<uint32_t (*)(void)>(simulator_symbol("tx390sim_ticks_ms"));
    sleep_ = reinterpret_cast<void (*)(uint32_t)>(simulator_symbol("tx390sim_sleep_until"));
    if (ticks_ == nullptr || sleep_ == nullptr) ticks_ = nullptr;
}

uint32_t BoardClock::now() {
    if (ticks_ != nullptr) return ticks_();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void BoardClock::sleep_until(uint32_t ms) {
    if (ticks_ != nullptr) {
        // Real-time mode sleeps; fast mode returns at once and its time passes as it is read.
        while (before(ticks_(), ms)) sleep_(ms);
        return;
    }
    uint32_t t;
    while (before(t = now(), ms)) std::this_thread::sleep_for(std::chrono::milliseconds(ms - t));
}

}  // namespace tx390cli
