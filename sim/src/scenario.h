// The scenario text of TX390_SIM and tx390sim_configure, parsed before anything is applied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qmc_shapes.h"

namespace tx390sim {

inline constexpr int max_axes = 8;

struct Faults {
    bool never_ready = false;
    bool all_ones = false;
    bool bad_checksum = false;
    bool drop_ready = false;
    std::uint32_t drop_after = 0;  // data-port bytes before the ready bit clears for good
    bool ready_after = false;
    std::uint32_t ready_after_reads = 0;  // status reads that show not ready first

    bool any() const {
        return never_ready || all_ones || bad_checksum || drop_ready || ready_after;
    }
    bool operator==(const Faults&) const = default;
};

struct Scenario {
    bool fast = false;
    int axes = 4;
    std::uint16_t base = 528;
    // chip=newer|older: the chip the board carries whatever driver talks to it; unnamed, the
    // board is the chip of the driver that makes each access (the newer one for a plain access).
    bool chip_named = false;
    qmc::Chip chip = qmc::Chip::newer;
    std::array<std::int32_t, max_axes> ref{};
    std::array<std::int32_t, max_axes> limp{};
    std::array<std::int32_t, max_axes> limn{};
    std::uint8_t inputs = 0;
    bool escape_at_set = false;
    std::uint32_t escape_at = 0;
    bool escape_down = false;
    Faults faults;

    Scenario();
    bool operator==(const Scenario&) const = default;
};

// Parse `text` over the defaults into `out`. On failure returns false with a one-line reason in
// `error`; `out` may then hold part of the text (callers parse into a scratch copy).
bool parse_scenario(std::string_view text, Scenario& out, std::string& error);

// Parse `text` over `out` as far as it holds: every entry that is valid applies, and each one that
// is not (an unknown key, a bad value, an axis the board lacks, limits that cross) is left out and
// described in the result ("'colour=blue' (unknown key 'colour')"), in the text's order. `out`
// is always a scenario that parse_scenario would accept.
std::vector<std::string> parse_scenario_keeping_valid(std::string_view text, Scenario& out);

// One fault= value, added to `faults` ("none" clears them).
bool parse_fault(std::string_view text, Faults& faults, std::string& error);

}  // namespace tx390sim
