// Fixture for integration tests: the built driver library on the simulated board. The scenario
// comes from TX390_SIM (so the same binary runs in fast or real-time mode) plus the keys a test
// adds; every test starts from a board at power-up. The same sources are built against each of
// the three libraries: AXDRV_GENERATION (3 = axdrv_c, 2 = axdrv_b, 1 = axdrv_a) picks the exports
// the header declares, and by_generation() the answers a library gives where they differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tx390/axdrv.h"
#include "tx390sim.h"

namespace tx390::itest {

inline constexpr int kGeneration = AXDRV_GENERATION;

// The value that the library under test gives where the three generations differ.
template <typename T>
constexpr T by_generation(T c, T b, T a) {
    return kGeneration == 3 ? c : kGeneration == 2 ? b : a;
}

inline std::string base_scenario() {
    const char* s = std::getenv("TX390_SIM");
    return s ? s : "";
}

inline bool fast_mode() {
    return base_scenario().find("mode=fast") != std::string::npos;
}

// One text command through translate; the report as a string.
inline std::string run(const char* text) {
    char report[256];
    translate(text, report);
    return report;
}

// The number at the end of a one-axis report such as "1TP:5000".
inline int64_t reported_number(const std::string& report) {
    const auto colon = report.rfind(':');
    return colon == std::string::npos ? INT64_MIN
                                      : std::strtoll(report.c_str() + colon + 1, nullptr, 10);
}

// Board latch bits: bit 6 set = brake of motor 1 released, bit 7 = motor 2.
inline constexpr uint8_t kBrake1Released = 0x40;
inline constexpr uint8_t kBrake2Released = 0x80;
inline constexpr uint8_t kLatchAtPowerUp = kBrake1Released | kBrake2Released;

// Scenario key: an Escape press long after the scenario should have ended. A search or wait that
// misses the end it is tested for then comes back with a wrong answer instead of hanging.
inline constexpr uint32_t kSafetyEscapeMs = 10000;
inline const std::string kSafetyEscape = ";escape_at=" + std::to_string(kSafetyEscapeMs);

class SimBoard : public ::testing::Test {
  protected:
    void SetUp() override { power_up(""); }

    // Power-up reset of the board with extra scenario keys; the library forgets its select cache
    // and its output byte is brought in line with the board's latch.
    void power_up(const std::string& extra) {
        ASSERT_EQ(tx390sim_configure((base_scenario() + ";" + extra).c_str()), 0);
        Set_BaseAddress(528);
        // axdrv_a's Set_BaseAddress keeps CurrentAxis; a refused select forgets it (nothing sent).
        if (kGeneration == 1) axis_select(0);
        match_outputs_to_board();
        clear_error_status();
    }

    // The library's output byte lives as long as the process, the board's latch is reset with
    // the board: without this, the first output command of a test would engage both brakes (the
    // latch bits 6 and 7) and hold axes 1 and 2. Afterwards both sides hold 0xC0.
    static void match_outputs_to_board() {
#if AXDRV_GENERATION >= 2
        run("1BF");
        run("2BF");
        run("CF0");
#else
        run("CF0");  // axdrv_a has eight plain channels; 7 and 8 are the brake bits
        run("CN7");
        run("CN8");
#endif
    }

    // execute clears the error status on entry; a refused axis makes it touch nothing else.
    // axdrv_a keeps no error status.
    static void clear_error_status() {
#if AXDRV_GENERATION >= 2
        char report[256];
        execute(200, CommandEntry{0x0237, 0, {}}, 0, report);
#endif
    }

    // The search or wait just run ended by its own condition, not by the safety Escape.
    static void expect_before_safety_escape() {
        EXPECT_LT(tx390sim_now_ms(), kSafetyEscapeMs) << "it took the safety Escape to end it";
    }

    // One millisecond of simulated time (fast mode), or a look at the clock (real time).
    static uint32_t tick() {
        return fast_mode() ? tx390sim_ticks_ms() : tx390sim_now_ms();
    }
    // Tolerance of time checks: exact in fast mode, scheduling noise in real time.
    static uint32_t time_slack_ms() {
        return fast_mode() ? 1 : 25;
    }

    // Advances simulated time 1 ms at a time until done() holds; the ms it took, or -1 when it
    // still does not hold after limit_ms.
    template <typename Done>
    static int64_t advance_until(Done done, uint32_t limit_ms) {
        for (uint32_t ms = 0; ms <= limit_ms; ++ms) {
            if (done()) return ms;
            tx390sim_advance_ms(1);
        }
        return -1;
    }

    // Lets the axis come to rest: the trajectory ended and the servo caught up with it (the
    // actual position trails the commanded one by about twice a millisecond's travel); false
    // when that has not happened after limit_ms.
    static bool settle(int axis, uint32_t limit_ms = 60000) {
        const auto at_rest = [axis] {
            const int64_t error =
                int64_t{tx390sim_commanded_position(axis)} - tx390sim_actual_position(axis);
            return tx390sim_in_motion(axis) == 0 && error >= -1 && error <= 1;
        };
        return advance_until(at_rest, limit_ms) >= 0;
    }
};

// Skips unless the process was started for the named load-time scenario.
#define TX390_REQUIRE_LOAD_SCENARIO(name)                                     \
    do {                                                                      \
        const char* s = std::getenv("TX390_LOAD_SCENARIO");                   \
        if (s == nullptr || std::string(s) != (name))                         \
            GTEST_SKIP() << "runs only in the load-time scenario " << (name); \
    } while (0)

// Skips in real-time mode: the test counts simulated milliseconds exactly.
#define TX390_REQUIRE_FAST_MODE()                                                    \
    do {                                                                             \
        if (!::tx390::itest::fast_mode())                                            \
            GTEST_SKIP() << "counts simulated milliseconds: runs in fast mode only"; \
    } while (0)

}  // namespace tx390::itest
