// Fixture for integration tests: the built driver library on the simulated board. The scenario
// comes from TX390_SIM (so the same binary runs in fast or real-time mode) plus the keys a test
// adds; every test starts from a board at power-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tx390/axdrv.h"
#include "tx390sim.h"

namespace tx390::itest {

inline std::string base_scenario() {
    const char* s = std::getenv("TX390_SIM");
    return s ? s : "";
}

inline bool fast_mode() { return base_scenario().find("mode=fast") != std::string::npos; }

class SimBoard : public ::testing::Test {
protected:
    void SetUp() override { power_up(""); }

    // Power-up reset of the board with extra scenario keys; the library forgets its select cache.
    void power_up(const std::string& extra) {
        ASSERT_EQ(tx390sim_configure((base_scenario() + ";" + extra).c_str()), 0);
        Set_BaseAddress(528);
        clear_error_status();
    }

    // execute clears the error status on entry; a refused axis makes it touch nothing else.
    static void clear_error_status() {
        char report[256];
        execute(200, CommandEntry{0x0237, 0, {}}, 0, report);
    }

    // One millisecond of simulated time (fast mode), or a look at the clock (real time).
    static uint32_t tick() { return fast_mode() ? tx390sim_ticks_ms() : tx390sim_now_ms(); }
    // Tolerance of time checks: exact in fast mode, scheduling noise in real time.
    static uint32_t time_slack_ms() { return fast_mode() ? 1 : 25; }
};

// Skips unless the process was started for the named load-time scenario.
#define TX390_REQUIRE_LOAD_SCENARIO(name)                                               \
    do {                                                                                \
        const char* s = std::getenv("TX390_LOAD_SCENARIO");                             \
        if (s == nullptr || std::string(s) != (name))                                   \
            GTEST_SKIP() << "runs only in the load-time scenario " << (name);           \
    } while (0)

}  // namespace tx390::itest
