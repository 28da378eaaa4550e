// The cancel request (axdrv_cancel) on the simulated board: it ends an edge search (and
// axdrv_c's WaitStop) exactly as an Escape press on the board does; a request made before the
// wait began does not count, and one request ends every wait running when it is raised.
#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "sim_fixture.h"
#include "tx390/axdrv_ext.h"

namespace tx390::itest {
namespace {

// Raises the cancel request from a thread of its own, again and again until it is destroyed.
// It is used only against waits that cannot end by themselves, so the outcome does not depend on
// when the thread gets to run.
class CancelFromAnotherThread {
  public:
    CancelFromAnotherThread()
        : thread_([this] {
              while (!stop_.load()) {
                  axdrv_cancel();
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    ~CancelFromAnotherThread() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Source { BoardEscape, LinuxCancel };

void PrintTo(Source s, std::ostream* os) {
    *os << (s == Source::BoardEscape ? "Escape on the board" : "axdrv_cancel from a thread");
}

constexpr uint32_t kEscapeMs = 1000;
constexpr int32_t kFarAway = 20000;

class CancelOnSim : public SimBoard, public ::testing::WithParamInterface<Source> {
  protected:
    void SetUp() override {
        const std::string keys = "ref1=" + std::to_string(kFarAway);
        power_up(GetParam() == Source::BoardEscape
                     ? keys + ";escape_at=" + std::to_string(kEscapeMs)
                     : keys);
        // About one count a second: the reference, and the target of the wait below, are hours
        // of travel away, so only the cancel ends the waits in time. (Should the cancel be lost,
        // they do end, after a few seconds of real time, with a wrong answer.)
        run("1SV1");
        run("1SA2500");
    }

    // Runs the call with the cancel source of this case active.
    template <typename Call>
    static auto cancelled(Call call) {
        std::optional<CancelFromAnotherThread> canceller;
        if (GetParam() == Source::LinuxCancel) canceller.emplace();
        return call();
    }

    static void expect_escape_time() {
        if (GetParam() == Source::BoardEscape && fast_mode()) {
            EXPECT_GE(tx390sim_now_ms(), kEscapeMs);
            EXPECT_LT(tx390sim_now_ms(), kEscapeMs + 50) << "seen at the next poll";
        }
    }
};

TEST_P(CancelOnSim, EndsTheEdgeSearchWithAStop) {
    EXPECT_EQ(cancelled([] { return run("1FEP"); }), "Find Edge canceled");
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 230);
#endif
    expect_escape_time();
    EXPECT_LT(tx390sim_target(1), 1000) << "the stop replaced the search's far target";
}

#if AXDRV_GENERATION == 3
// Only the newest WaitStop can be cancelled; the older ones look at no key.
TEST_P(CancelOnSim, EndsWaitStopWhileTheAxisMoves) {
    MoveA(1, kFarAway);
    EXPECT_EQ(cancelled([] { return WaitStop(1); }), 3);
    expect_escape_time();
    EXPECT_EQ(tx390sim_in_motion(1), 1) << "the wait ended before the move";
}
#endif

INSTANTIATE_TEST_SUITE_P(MotionApiOnSim, CancelOnSim,
                         ::testing::Values(Source::BoardEscape, Source::LinuxCancel),
                         [](const auto& info) {
                             return info.param == Source::BoardEscape ? "BoardEscape"
                                                                      : "LinuxCancel";
                         });

// The waits that no key reaches end at the cancel request alone, at their next poll.
class WaitCancelOnSim : public SimBoard {
  protected:
    void SetUp() override {
        power_up("");
        run("1SV1");  // the target below is hours of travel away
        run("1SA2500");
    }
};

TEST_F(WaitCancelOnSim, EveryWaitEndsAtTheCancelRequest) {
    struct Case {
        const char* before;
        const char* wait;
    };
    const Case cases[] = {
        {"1MA20000", "1WS"},   // axis at its target
        {"1MA20000", "1WT1"},  // the same, then a pulse on channel 1
        {"", "WC1"},           // input 1, which nothing sets
#if AXDRV_GENERATION >= 2
        {"", "WA3600000"},  // an hour (axdrv_a does not wait)
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        if (*c.before) run(c.before);
        std::string report;
        {
            const CancelFromAnotherThread canceller;
            report = run(c.wait);
        }
        EXPECT_EQ(report, "Wait canceled");
#if AXDRV_GENERATION >= 2
        EXPECT_EQ(get_ErrorStatus(), 233);
#endif
        EXPECT_EQ(tx390sim_output_latch() & 1, 0) << "no pulse after a canceled wait";
    }
    EXPECT_EQ(tx390sim_in_motion(1), 1) << "the waits ended before the move";
}

#if AXDRV_GENERATION >= 2
// Escape keeps its own reach: it does not end a timed wait.
TEST_F(WaitCancelOnSim, EscapeOnTheBoardDoesNotEndTheTimedWait) {
    power_up("escape_at=100");
    EXPECT_NE(run("WA500"), "Wait canceled");
    if (fast_mode()) {
        EXPECT_GE(tx390sim_now_ms(), 500u);
    }
}
#endif

#if AXDRV_GENERATION >= 2
// A request ends the wait of every thread that runs one when it is raised: another thread's
// short waits, which start and end meanwhile, do not take it away from the long wait. (The
// interleaving itself is shown step by step on the scripted bus; this is the same with threads.)
TEST_F(WaitCancelOnSim, RequestsReachTheLongWaitWhileAnotherThreadRunsShortOnes) {
    run("1MA20000");  // hours away at one count a second
    std::atomic<bool> long_wait_ended{false};
    std::string long_report;
    std::thread long_wait([&] {
        long_report = run("1WS");
        long_wait_ended = true;
    });
    std::thread short_waits([&] {
        for (int i = 0; i < 100000 && !long_wait_ended.load(); ++i) run("2WA1");
    });
    // Requests a millisecond apart, the first ones perhaps before the long wait began.
    int requests = 0;
    for (; requests < 50 && !long_wait_ended.load(); ++requests) {
        axdrv_cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!long_wait_ended.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool ended = long_wait_ended.load();
    {
        // Let the threads end either way, so that a failure reports instead of hanging.
        const CancelFromAnotherThread unblock;
        long_wait.join();
        short_waits.join();
    }
    EXPECT_TRUE(ended) << requests << " requests did not reach the long wait";
    EXPECT_EQ(long_report, "Wait canceled");
}
#endif

class EarlyCancelOnSim : public SimBoard {};

// The search drops a request made before it began.
TEST_F(EarlyCancelOnSim, DoesNotCountForTheNextSearch) {
    power_up("ref1=5000");
    run("1SV80000");
    run("1SA25000");
    axdrv_cancel();
    EXPECT_EQ(run("1FEP"), by_generation("Reference Signal detected", "Reference Signal detected",
                                         "Reference signal detected"));
    ASSERT_TRUE(settle(1));
}

// A request made before WaitStop began would end it with 3 (axdrv_c, axdrv_b) or 0 (axdrv_a).
// axdrv_b's wait ends with 1 at its first poll of a moving axis (its `moving` has the reverse
// sense); the others wait for the target.
TEST_F(EarlyCancelOnSim, DoesNotCountForTheNextWaitStop) {
    run("1SV80000");
    run("1SA25000");
    MoveA(1, 20000);
    axdrv_cancel();
    EXPECT_EQ(WaitStop(1), by_generation(2, 1, 1));
    if (kGeneration != 2) {
        EXPECT_EQ(tx390sim_commanded_position(1), 20000) << "waited to the end";
    }
}

}  // namespace
}  // namespace tx390::itest
