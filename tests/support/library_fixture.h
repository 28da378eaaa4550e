// Fixture for unit tests: a fresh library state on a scripted bus, four axes installed.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "base/generation.h"
#include "base/state.h"
#include "chip/entry.h"
#include "chip/table.h"
#include "exports/exports.h"
#include "port/ports.h"
#include "scripted_bus.h"

namespace tx390::test {

class LibraryTest : public ::testing::Test {
  protected:
    LibraryTest() { reset_state(); }
    ~LibraryTest() override { reset_state(); }

    static LibraryState& lib() { return state(); }

    // Runs execute and checks the whole exchange and the report.
    void expect_run(int32_t axis, const CommandEntry& row, int32_t value, const Script& exchange,
                    const std::string& report);

    ScriptedBus bus;
};

// A row of a table by its name, looked up when the test runs (the library's own lookup works only
// while it is compiled); a name the table lacks fails the test.
template <std::size_t N>
CommandEntry row_in(const std::array<CommandEntry, N>& table, std::string_view name) {
    for (const CommandEntry& e : table) {
        if (entry_name(e) == name) return e;
    }
    ADD_FAILURE() << "no row " << name;
    return {};
}
inline CommandEntry row_named(std::string_view name) {
    return row_in(CommandTable, name);
}

// execute's refusals: an axis above InstalledAxes (in axdrv_a also 255, which the others take
// as every axis) and a Code it does not handle.
inline constexpr const char* kWrongAxisReport = kGeneration == Generation::A
                                                    ? "ERROR in [EXECUTE]: wrong axis number "
                                                    : "ERROR[EXECUTE]: wrong axis number ";
inline constexpr const char* kNotFoundReport = kGeneration == Generation::A
                                                   ? "ERROR in [execute]: Command not found: "
                                                   : "ERROR[execute]: Command not found: ";

// The report of a text command that the chip did not answer whole: its entries, or in axdrv_a,
// which keeps no error status to tell it, "ERROR: board not ready".
inline std::string report_unless_not_ready(const std::string& entries) {
    return kGeneration == Generation::A ? "ERROR: board not ready" : entries;
}

// Runs execute and returns its report.
inline std::string run_execute(int32_t axis, const CommandEntry& entry, int32_t value) {
    char report[256];
    std::memset(report, 'X', sizeof report);
    execute(axis, entry, value, report);
    return report;
}

inline void LibraryTest::expect_run(int32_t axis, const CommandEntry& row, int32_t value,
                                    const Script& exchange, const std::string& report) {
    bus.expect(exchange);
    EXPECT_EQ(run_execute(axis, row, value), report);
    EXPECT_TRUE(bus.finished());
}

}  // namespace tx390::test
