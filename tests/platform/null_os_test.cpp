// The library on the do-nothing OS: it loads, reads no configuration, and runs as a board that
// is absent, with a clock that runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "platform/board_lock.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "tx390/axdrv.h"

namespace {

namespace platform = tx390::platform;

TEST(NullOs, LoadsAsAnAbsentBoardWhateverTheEnvironmentSays) {
    const std::string trace = ::testing::TempDir() + "null_os.trace";
    std::remove(trace.c_str());
    // On a real OS these would load the simulated board and write a trace.
    ::setenv("TX390_BUS", "sim", 1);
    ::setenv("TX390_TRACE", trace.c_str(), 1);
    tx390::library_attach();

    EXPECT_EQ(Board_Installed(), 0);
    EXPECT_EQ(platform::backend().port_in(528), 0xFF);
    EXPECT_EQ(platform::backend().escape_state(), 0);
    EXPECT_EQ(std::fopen(trace.c_str(), "r"), nullptr) << "the null OS opens no trace file";
}

TEST(NullOs, HasNoBoardLocksNoLibrariesAndNoTraceFiles) {
    EXPECT_EQ(platform::os::lock_board(528).result, platform::LockAttempt::Result::unavailable);
    EXPECT_EQ(platform::os::config_variable("PATH"), nullptr);
    EXPECT_EQ(platform::os::load_library_beside_this_one(platform::os::kSimulatorFiles), nullptr);
    platform::os::TraceFile file;
    EXPECT_FALSE(platform::os::open_trace_file("null_os.trace", file));
}

TEST(NullOs, TickCounterRuns) {
    const uint32_t first = platform::os::ticks_ms();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform::os::ticks_ms() == first && std::chrono::steady_clock::now() < give_up) {
    }
    EXPECT_NE(platform::os::ticks_ms(), first);
}

}  // namespace
