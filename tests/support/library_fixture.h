// Fixture for unit tests: a fresh library state on a scripted bus, four axes installed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exports.h"
#include "port/ports.h"
#include "scripted_bus.h"
#include "state.h"

namespace tx390::test {

class LibraryTest : public ::testing::Test {
  protected:
    LibraryTest() { reset_state(); }
    ~LibraryTest() override { reset_state(); }

    static LibraryState& lib() { return state(); }

    ScriptedBus bus;
};

// Runs execute and returns its report.
inline std::string run_execute(int32_t axis, const CommandEntry& entry, int32_t value) {
    char report[256];
    std::memset(report, 'X', sizeof report);
    execute(axis, entry, value, report);
    return report;
}

}  // namespace tx390::test
