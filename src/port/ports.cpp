#include "port/ports.h"

#include "exports.h"
#include "generation.h"
#include "platform/export_lock.h"
#include "platform/platform.h"

namespace tx390 {

namespace {

// Passes until the first tick reading more than n ms after the start, or until a pass answers
// true; answers whether one did.
template <typename Pass>
bool spin_for(int32_t n, Pass pass) {
    const uint32_t t0 = ticks_ms();
    int32_t elapsed = 0;
    do {
        if (pass()) return true;
        elapsed = static_cast<int32_t>(ticks_ms() - t0);
    } while (n >= elapsed);
    return false;
}

void pump_once() {
    if constexpr (kWaitsPumpMessages) platform::backend().pump_once();
}

}  // namespace

void delay_ms(int32_t n) {
    spin_for(n, [] { return false; });
}

void delay_pump(int32_t n) {
    spin_for(n, [] {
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

bool cancellable_pause_pump(int32_t n) {
    const platform::ExportsUnlocked unlocked;
    return spin_for(n, [] {
        pump_once();
        return cancel_requested();
    });
}

bool wait_ready() {
    const uint16_t port = state().CommandPort;
    for (int i = 0; i < kReadyPollLimit; ++i) {
        if (port_in(port) & kReadyBit) return true;
    }
    return false;
}

void expect_ready() {
    if (!wait_ready()) set_error(10);
}

uint8_t board_status() {
    return port_in(state().CommandPort);
}

void set_error(uint8_t code) {
    state().ErrorStatus = code;
}

}  // namespace tx390

using namespace tx390;

// The same read is exported under the name of each generation; the export list picks one.
extern "C" int32_t AXDRV_CALL get_BoardStatus() {
    const ExportScope scope;
    return board_status();
}
extern "C" int32_t AXDRV_CALL StatusBoard() {
    const ExportScope scope;
    return board_status();
}
extern "C" int32_t AXDRV_CALL get_ErrorStatus() {
    const ExportScope scope;
    return state().ErrorStatus;
}
