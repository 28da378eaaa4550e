// The fixture of the executor's motion and parameter commands, shared by the files of the
// generations that have each command.
#pragma once

#include <string>

#include "library_fixture.h"

namespace tx390::test {

class MotionCommands : public LibraryTest {
  protected:
    // Runs the row with axis 255, no axis named, which acts as every axis; axdrv_a refuses it,
    // sending nothing, and runs the exchange for axis 0.
    void expect_run_no_axis_named(const CommandEntry& row, int32_t value, const Script& exchange,
                                  const std::string& report) {
        if (kGeneration == Generation::A) {
            expect_run(255, row, value, Script(), kWrongAxisReport);
            expect_run(0, row, value, exchange, report);
        } else {
            expect_run(255, row, value, exchange, report);
        }
    }
};

}  // namespace tx390::test
