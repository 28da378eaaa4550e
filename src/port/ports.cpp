#include "port/ports.h"

#include "base/generation.h"
#include "exports/exports.h"
#include "platform/export_lock.h"
#include "platform/platform.h"

namespace tx390 {

namespace {

// Passes until the first tick reading more than n ms after the start, or until a pass answers
// true; answers whether one did. Between two passes the thread sleeps where the backend's clock
// is real time: until the delay's last tick, or only until the next tick when the passes must
// run every ms (the message pump, the cancel check). Where it cannot sleep the loop spins with
// the same tick readings, in the same order, as without the sleep.
template <typename Pass>
bool spin_for(int32_t n, bool pass_each_ms, Pass pass) {
    void (*const sleep_until)(uint32_t) = platform::backend().sleep_until;
    const uint32_t t0 = ticks_ms();
    int32_t elapsed = 0;
    for (;;) {
        if (pass()) return true;
        elapsed = static_cast<int32_t>(ticks_ms() - t0);
        if (!(n >= elapsed)) return false;
        // The delay ends at the first reading of t0 + n + 1 (wrapping) or later.
        const uint32_t wake = pass_each_ms ? t0 + static_cast<uint32_t>(elapsed) + 1u
                                           : t0 + static_cast<uint32_t>(n) + 1u;
        if (sleep_until != nullptr) sleep_until(wake);
    }
}

void pump_once() {
    if constexpr (kTraits.waits_pump_messages) platform::backend().pump_once();
}

}  // namespace

void delay_ms(int32_t n) {
    spin_for(n, false, [] { return false; });
}

void delay_pump(int32_t n) {
    spin_for(n, kTraits.waits_pump_messages, [] {
        pump_once();
        return false;
    });
}

void poll_pause_ms(int32_t n) {
    const platform::ExportsUnlocked unlocked;
    delay_ms(n);
}

void poll_pause_pump(int32_t n) {
    const platform::ExportsUnlocked unlocked;
    delay_pump(n);
}

bool cancellable_pause_pump(int32_t n, const CancelWatch& cancel) {
    const platform::ExportsUnlocked unlocked;
    return spin_for(n, true, [&] {
        pump_once();
        return cancel.requested();
    });
}

}  // namespace tx390

using namespace tx390;

// The same read is exported under the name of each generation; the export list picks one.
extern "C" int32_t AXDRV_CALL get_BoardStatus() {
    ExportScope scope{__func__};
    return scope.returns(board_status());
}
extern "C" int32_t AXDRV_CALL StatusBoard() {
    ExportScope scope{__func__};
    return scope.returns(board_status());
}
extern "C" int32_t AXDRV_CALL get_ErrorStatus() {
    ExportScope scope{__func__};
    return scope.returns(state().ErrorStatus);
}
