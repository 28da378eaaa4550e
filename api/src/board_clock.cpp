#include "tx390/board_clock.hpp"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tx390 {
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

void BoardClock::sleep_until(uint32_t ms, std::stop_token stop) {
    // Slept in steps of at most this, so that a stop request is seen within one.
    constexpr uint32_t kStep = 50;
    const auto step_end = [ms](uint32_t t) { return before(t + kStep, ms) ? t + kStep : ms; };
    uint32_t t;
    if (ticks_ != nullptr) {
        // Real-time mode sleeps; fast mode returns at once and its time passes as it is read.
        while (before(t = ticks_(), ms) && !stop.stop_requested()) sleep_(step_end(t));
        return;
    }
    while (before(t = now(), ms) && !stop.stop_requested())
        std::this_thread::sleep_for(std::chrono::milliseconds(step_end(t) - t));
}

}  // namespace tx390
