// The simulated board's scenario text (tx390sim_configure) on any text. A text the board refuses
// must change nothing, not even the power-up reset; one it takes must power the board up afresh.
// The board then runs for a while and shows every axis, so that the values it took are used.
// Read as TX390_SIM is read (the valid entries of a text with bad ones kept), the text must give
// what the strict parse gives whenever that takes it.
// Refused texts are reported on stderr: run with -close_fd_mask=2 to keep the log short.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scenario.h"
#include "tx390sim.h"

namespace {

// A board that differs from a fresh one in everything a refused text must leave alone.
constexpr const char* kBefore = "mode=fast;axes=3;base=0x300;inputs=5;ref2=-7";
constexpr uint16_t kBeforeBase = 0x300;

struct Observed {
    uint32_t now;
    uint8_t latch;
    uint8_t config;
    uint8_t inputs;
    int selected;
    int32_t actual2;
    bool operator==(const Observed&) const = default;
};

Observed observe() {
    return {tx390sim_now_ms(),        tx390sim_output_latch(),
            tx390sim_config_byte(),   tx390sim_port_in(kBeforeBase + 3),
            tx390sim_selected_axis(), tx390sim_actual_position(2)};
}

void set_up_the_board_before() {
    if (tx390sim_configure(kBefore) != 0) __builtin_trap();
    tx390sim_port_out(kBeforeBase + 1, 2);  // select axis 2
    tx390sim_port_out(kBeforeBase + 2, 0x2A);
    tx390sim_port_out(kBeforeBase + 3, 0x15);
    tx390sim_advance_ms(3);
}

void run_and_show_every_axis() {
    volatile int64_t seen = 0;
    for (int step = 0; step < 4; ++step) {
        tx390sim_advance_ms(5);
        for (int axis = 0; axis <= 9; ++axis) {
            seen = seen + tx390sim_actual_position(axis) + tx390sim_commanded_position(axis) +
                   tx390sim_target(axis) + tx390sim_in_motion(axis) + tx390sim_motor_on(axis);
        }
        seen = seen + tx390sim_escape() + tx390sim_ticks_ms();
    }
}

// The environment's reading of the text: nothing refused and the same scenario when the strict
// parse takes it; otherwise at least one entry named. Either way every axis's limits are in order.
void check_the_lenient_reading(const std::string& text) {
    tx390sim::Scenario strict;
    std::string error;
    const bool taken = tx390sim::parse_scenario(text, strict, error);
    tx390sim::Scenario lenient;
    const auto refused = tx390sim::parse_scenario_keeping_valid(text, lenient);
    if (taken && (!refused.empty() || !(lenient == strict))) __builtin_trap();
    if (!taken && refused.empty()) __builtin_trap();
    for (int i = 0; i < tx390sim::max_axes; ++i)
        if (lenient.limn[i] >= lenient.limp[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // As a C string: the text ends at its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_the_lenient_reading(text.c_str());
    set_up_the_board_before();
    const Observed before = observe();
    if (tx390sim_configure(text.c_str()) != 0) {
        if (!(observe() == before)) __builtin_trap();
        return 0;
    }
    // The power-up state that no scenario key sets.
    if (tx390sim_output_latch() != 0xC0 || tx390sim_config_byte() != 0 ||
        tx390sim_selected_axis() != 1) {
        __builtin_trap();
    }
    run_and_show_every_axis();
    return 0;
}
