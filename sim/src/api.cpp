// The C interface: one board per process, set up on first use from TX390_SIM.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "board.h"
#include "scenario.h"
#include "tx390sim.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constinit tx390sim::Board g_board;
bool g_powered = false;

#ifdef _WIN32
// The process environment, as the driver reads it: the C runtime's copy (getenv) misses what a
// program set with SetEnvironmentVariable before it loaded the driver.
std::string g_scenario_text;
const char* scenario_from_environment() {
    DWORD size = GetEnvironmentVariableA("TX390_SIM", nullptr, 0);
    if (size == 0) return nullptr;
    g_scenario_text.assign(size, '\0');
    DWORD length = GetEnvironmentVariableA("TX390_SIM", g_scenario_text.data(), size);
    if (length == 0 || length >= size) return nullptr;
    g_scenario_text.resize(length);
    return g_scenario_text.c_str();
}
#else
// Port-driving programs may run setuid: an unprivileged caller must not steer us.
const char* scenario_from_environment() {
    return secure_getenv("TX390_SIM");
}
#endif

void power_up_from_environment() {
    tx390sim::Scenario s;
    const char* text = scenario_from_environment();
    // One typo must not turn the rest of the scenario into the defaults (a fast run into a
    // real-time one): the valid entries apply, and each refused one is named once.
    if (text != nullptr) {
        for (const std::string& refused : tx390sim::parse_scenario_keeping_valid(text, s))
            std::fprintf(stderr, "tx390sim: TX390_SIM: ignored %s; the other entries apply\n",
                         refused.c_str());
    }
    g_board.power_up(s);
    g_powered = true;
}

// The board is hardware to its callers: any thread may reach it, one call at a time. A spin
// lock, since a call lasts nanoseconds and is almost never contended.
std::atomic_flag g_busy = ATOMIC_FLAG_INIT;

class OneCallAtATime {
  public:
    OneCallAtATime() {
        while (g_busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~OneCallAtATime() { g_busy.clear(std::memory_order_release); }
    OneCallAtATime(const OneCallAtATime&) = delete;
    OneCallAtATime& operator=(const OneCallAtATime&) = delete;
};

// The board, powered up from the environment on first use, held for this object's life.
class BoardAccess {
  public:
    BoardAccess() {
        if (!g_powered) [[unlikely]]
            power_up_from_environment();
    }
    tx390sim::Board* operator->() const { return &g_board; }

  private:
    OneCallAtATime lock_;
};

// The board for the rest of the full expression.
inline BoardAccess board() {
    return {};
}

// The bus as a driver written for that chip reaches it.
template <qmc::Chip C>
uint8_t port_in_from(uint16_t port) {
    const BoardAccess b;
    b->set_bus_chip(C);
    return b->port_in(port);
}

template <qmc::Chip C>
void port_out_from(uint16_t port, uint8_t value) {
    const BoardAccess b;
    b->set_bus_chip(C);
    b->port_out(port, value);
}

}  // namespace

extern "C" {

uint8_t tx390sim_port_in(uint16_t port) {
    return port_in_from<qmc::Chip::newer>(port);
}

void tx390sim_port_out(uint16_t port, uint8_t value) {
    port_out_from<qmc::Chip::newer>(port, value);
}

int tx390sim_driver_bus(int generation, tx390sim_port_in_fn* port_in,
                        tx390sim_port_out_fn* port_out) {
    if (port_in == nullptr || port_out == nullptr) return -1;
    switch (generation) {
        case 1:
            *port_in = port_in_from<qmc::Chip::older>;
            *port_out = port_out_from<qmc::Chip::older>;
            return 0;
        case 2:
        case 3:
            *port_in = port_in_from<qmc::Chip::newer>;
            *port_out = port_out_from<qmc::Chip::newer>;
            return 0;
        default:
            return -1;
    }
}

uint32_t tx390sim_ticks_ms(void) {
    return board()->ticks_ms();
}

int tx390sim_escape(void) {
    return board()->escape();
}

void tx390sim_sleep_until(uint32_t ms) {
    std::int64_t wake = 0;
    if (!board()->wake_time(ms, wake)) return;
    // Outside the board's lock: other threads go on using the board meanwhile.
    using namespace std::chrono;
    const steady_clock::time_point until{milliseconds(wake)};
    // Some runtimes (MinGW's) round the sleep down and wake a little early: sleep on.
    while (steady_clock::now() < until) std::this_thread::sleep_until(until);
}

int tx390sim_configure(const char* scenario) {
    tx390sim::Scenario s;
    std::string error;
    if (scenario != nullptr && !tx390sim::parse_scenario(scenario, s, error)) {
        std::fprintf(stderr, "tx390sim: %s\n", error.c_str());
        return -1;
    }
    const OneCallAtATime lock;
    g_board.power_up(s);
    g_powered = true;
    return 0;
}

int tx390sim_set_fault(const char* fault) {
    const BoardAccess b;
    tx390sim::Faults f = b->faults();
    std::string error;
    if (fault == nullptr || !tx390sim::parse_fault(fault, f, error)) {
        std::fprintf(stderr, "tx390sim: %s\n", fault == nullptr ? "no fault given" : error.c_str());
        return -1;
    }
    b->set_faults(f);
    return 0;
}

void tx390sim_press_escape(void) {
    board()->press_escape();
}

void tx390sim_hold_escape(int down) {
    board()->hold_escape(down != 0);
}

void tx390sim_set_inputs(uint8_t bits) {
    board()->set_inputs(bits);
}

uint8_t tx390sim_output_latch(void) {
    return board()->output_latch();
}

uint8_t tx390sim_config_byte(void) {
    return board()->config_byte();
}

int tx390sim_selected_axis(void) {
    return board()->selected_axis();
}

void tx390sim_set_reference(int axis, int32_t position) {
    board()->set_reference(axis, position);
}

void tx390sim_set_limits(int axis, int32_t negative, int32_t positive) {
    board()->set_limits(axis, negative, positive);
}

int32_t tx390sim_actual_position(int axis) {
    const BoardAccess b;
    const tx390sim::Axis* a = b->axis(axis);
    return a ? static_cast<int32_t>(static_cast<uint32_t>(a->actual)) : 0;
}

int32_t tx390sim_commanded_position(int axis) {
    const BoardAccess b;
    const tx390sim::Axis* a = b->axis(axis);
    return a ? static_cast<int32_t>(static_cast<uint32_t>(a->commanded)) : 0;
}

int32_t tx390sim_target(int axis) {
    const BoardAccess b;
    const tx390sim::Axis* a = b->axis(axis);
    return a ? a->active.target : 0;
}

int tx390sim_in_motion(int axis) {
    const BoardAccess b;
    const tx390sim::Axis* a = b->axis(axis);
    return a ? a->moving : 0;
}

int tx390sim_motor_on(int axis) {
    const BoardAccess b;
    const tx390sim::Axis* a = b->axis(axis);
    return a ? a->motor_on : 0;
}

uint32_t tx390sim_now_ms(void) {
    return static_cast<uint32_t>(board()->now_ms());
}

void tx390sim_advance_ms(uint32_t ms) {
    board()->advance_ms(ms);
}

}  // extern "C"
