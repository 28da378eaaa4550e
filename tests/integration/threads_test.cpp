// Two threads calling the library at once, as an application with a user-interface thread and a
// worker does: every call's bus exchanges run whole, so each thread gets its own axis's answers
// and reports, and a wait lets the other thread in between its polls. The simulated board is
// touched only through the library (which serialises the calls) while both threads run.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"
#include "tx390/axdrv_ext.h"

namespace tx390::itest {
namespace {

using namespace std::chrono_literals;

class ThreadsOnSim : public SimBoard {
  protected:
    // Axis 1 and axis 2 at rest at distinct positions, so that a read answered by the other
    // axis shows.
    void SetUp() override {
        SimBoard::SetUp();
        run("1SV80000");
        run("2SV80000");
        run("1SA800000");
        run("2SA800000");
        MoveA(1, 1111);
        MoveA(2, -2222);
        ASSERT_TRUE(settle(1));
        ASSERT_TRUE(settle(2));
        // At rest within a count of the target, and staying there.
        position1 = get_pos(1);
        position2 = get_pos(2);
        ASSERT_NEAR(position1, 1111, 1);
        ASSERT_NEAR(position2, -2222, 1);
    }

    int32_t position1 = 0;
    int32_t position2 = 0;
};

struct Worker {
    int axis;
    int32_t position;
    const char* command;
    const char* report;
    int wrong_positions = 0;
    int wrong_reports = 0;
    std::string first_wrong_report;
};

TEST_F(ThreadsOnSim, EachThreadGetsItsOwnAxisPositionsAndReports) {
    constexpr int kRounds = 20000;
    std::vector<Worker> workers = {{1, position1, "1SV80000", "1SV:", 0, 0, {}},
                                   {2, position2, "2SA800000", "  2SA:", 0, 0, {}}};
    std::vector<std::thread> threads;
    for (Worker& w : workers) {
        threads.emplace_back([&w] {
            char report[256];
            for (int i = 0; i < kRounds; ++i) {
                if (get_pos(w.axis) != w.position) ++w.wrong_positions;
                translate(w.command, report);
                if (std::string(report) != w.report) {
                    if (w.wrong_reports++ == 0) w.first_wrong_report = report;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (const Worker& w : workers) {
        SCOPED_TRACE(w.axis);
        EXPECT_EQ(w.wrong_positions, 0);
        EXPECT_EQ(w.wrong_reports, 0) << "first: " << w.first_wrong_report;
    }
#if AXDRV_GENERATION >= 2
    EXPECT_EQ(get_ErrorStatus(), 0);
#endif
}

TEST_F(ThreadsOnSim, PositionsAreReadWhileAnotherThreadWaitsInWaitStop) {
    // A move hours long: the wait ends only when this test cancels it.
    run("1SV1");
    MoveA(1, 1000000);
    std::atomic<bool> in_wait{false};
    std::atomic<bool> done{false};
    int32_t wait_result = 0;
    std::thread waiter([&] {
        in_wait = true;
        // axdrv_b's WaitStop answers 1 while the axis moves: it is called until it answers
        // something else.
        for (int guard = 0; guard < 100000; ++guard) {
            wait_result = WaitStop(1);
            if (kGeneration != 2 || wait_result != 1) break;
        }
        done = true;
    });
    // Should the wait hold the library, the reads below would block until it ends: end it
    // after ten seconds so that the test fails instead of hanging. Ten seconds by the clock, not
    // by a count of short sleeps: under Wine a sleep shorter than a millisecond returns at once.
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        while (!done) axdrv_cancel();
    });
    while (!in_wait) std::this_thread::yield();

    constexpr int kReads = 20;
    int reads_inside_the_wait = 0;
    int wrong = 0;
    for (int i = 0; i < kReads; ++i) {
        if (get_pos(2) != position2) ++wrong;
        if (!done) ++reads_inside_the_wait;
    }
    while (!done) {
        axdrv_cancel();
        std::this_thread::sleep_for(200us);
    }
    waiter.join();
    watchdog.join();
    EXPECT_EQ(reads_inside_the_wait, kReads) << "the wait held the library";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wait_result, by_generation(3, 3, 0)) << "ended by the cancel request";
    EXPECT_EQ(tx390sim_in_motion(1), 1) << "the wait ended before the move";
}

}  // namespace
}  // namespace tx390::itest
