// Port access, timing and the chip's ready handshake.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "base/state.h"
#include "platform/platform.h"

namespace tx390 {

inline constexpr int kReadyPollLimit = 5000;
inline constexpr uint8_t kReadyBit = 0x80;

inline uint8_t port_in(uint16_t port) {
    return platform::backend().port_in(port);
}
inline void port_out(uint16_t port, uint8_t value) {
    platform::backend().port_out(port, value);
}
inline uint32_t ticks_ms() {
    return platform::backend().ticks_ms();
}
// The Escape key: pressed now or since the previous query, which consumes the press.
inline int escape_pressed() {
    return platform::backend().escape_state();
}

// Busy wait that ends at the first tick reading more than n ms after the start.
void delay_ms(int32_t n);
// As delay_ms, dispatching one waiting window message per pass (a busy delay_ms in generations
// without a message pump).
void delay_pump(int32_t n);

// The pause between two polls of a wait. The export lock is let go meanwhile, so that other
// threads' calls run (a poll therefore selects its axis again after the pause).
void poll_pause_ms(int32_t n);
void poll_pause_pump(int32_t n);
// The application's cancel request (axdrv_cancel) as a wait sees it: raised after the wait
// began. A request from before does not count, and seeing one consumes nothing, so one request
// ends every wait that is running when it is raised, whatever thread runs it.
class CancelWatch {
  public:
    CancelWatch() : start_(platform::cancel_epoch()) {}
    bool requested() const { return platform::cancel_epoch() != start_; }

  private:
    uint32_t start_;
};

// poll_pause_pump ended early, at its next pass, by a cancel request the watch sees; true when
// it was.
bool cancellable_pause_pump(int32_t n, const CancelWatch& cancel);

inline void set_error(axdrv_error_code code) {
    state().ErrorStatus = static_cast<uint8_t>(code);
}

// True when the ready bit shows within kReadyPollLimit back-to-back status reads. Inline, as
// the protocol's every step begins with it.
inline bool wait_ready() {
    const uint16_t port = state().CommandPort;
    for (int i = 0; i < kReadyPollLimit; ++i) {
        if (port_in(port) & kReadyBit) return true;
    }
    return false;
}
// wait_ready inside a transfer: a failure leaves AXDRV_ERR_READY_LOST_IN_TRANSFER; the caller
// goes on either way (the answer tells a read whether its reply is to be trusted).
inline bool expect_ready() {
    if (wait_ready()) [[likely]]
        return true;
    set_error(AXDRV_ERR_READY_LOST_IN_TRANSFER);
    return false;
}

inline uint8_t board_status() {
    return port_in(state().CommandPort);
}

}  // namespace tx390
