#include "port/ports.h"

#include "exports.h"
#include "generation.h"
#include "platform/platform.h"

namespace tx390 {

namespace {

template <typename Pass>
void spin_for(int32_t n, Pass pass) {
    const uint32_t t0 = ticks_ms();
    int32_t elapsed = 0;
    do {
        pass();
        elapsed = static_cast<int32_t>(ticks_ms() - t0);
    } while (n >= elapsed);
}

}  // namespace

void delay_ms(int32_t n) {
    spin_for(n, [] {});
}

void delay_pump(int32_t n) {
    if constexpr (kWaitsPumpMessages) {
        spin_for(n, [] { platform::backend().pump_once(); });
    } else {
        delay_ms(n);
    }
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
    platform::enter_export();
    return board_status();
}
extern "C" int32_t AXDRV_CALL StatusBoard() {
    platform::enter_export();
    return board_status();
}
extern "C" int32_t AXDRV_CALL get_ErrorStatus() {
    platform::enter_export();
    return state().ErrorStatus;
}
