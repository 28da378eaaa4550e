// A read the chip does not answer never becomes a motion. Each command runs twice from the same
// board: once sound, once with a short busy spell of the chip (its first ready poll fails, then
// it is ready again) injected just before the call. Sound, the board holds what the command
// does; under the spell it holds what it held before (no target, velocity or limit
// configuration computed from the failure value 0 reached it), a wait returns only once its
// axis has stopped, a query answers its failure value, and the code says why (axdrv_a, which
// keeps no code, says it in the text command's report).
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace tx390::itest {
namespace {

// The first 5000 status reads show not ready: exactly one failed ready poll.
constexpr const char* kBusySpell = "ready_after:5000";
constexpr const char* kNotReadyReport = "ERROR: board not ready";

// The board values a case looks at afterwards.
using Held = std::vector<int32_t>;
// Expected values; nullopt where the sound result is not this test's concern.
using Expected = std::vector<std::optional<int32_t>>;

int32_t target(int axis) {
    return tx390sim_target(axis);
}

// The chip's velocity register of an axis, in the text language's units.
int32_t velocity(int axis) {
    return static_cast<int32_t>(reported_number(run((std::to_string(axis) + "TY").c_str())));
}

// The limit word: each axis's two inputs at the levels the limit configuration makes them idle.
int32_t limit_word() {
    return getQMC(103);
}

// The gain register the board test uses, of the axis the chip has selected.
int32_t selected_gain() {
    return getQMC(80);
}

// At rest an axis stands within one count of its target (the servo's settling): a value
// there counts as the target itself.
int32_t settled(int32_t value, int32_t at) {
    return value >= at - 1 && value <= at + 1 ? at : value;
}

// The stop targets of axes 1 to n, which stood at rest at 1000, 2000, ...
Held stop_targets(int n) {
    Held h;
    for (int axis = 1; axis <= n; ++axis) h.push_back(settled(target(axis), 1000 * axis));
    return h;
}

// The axis ended its motion and stands at its target.
int32_t at_rest(int axis) {
    return tx390sim_in_motion(axis) == 0 && tx390sim_commanded_position(axis) == target(axis);
}

struct Case {
    const char* name;
    std::function<void()> prepare;      // on the sound board, before anything is measured
    std::function<std::string()> call;  // its answer (a report or a result) as text
    std::function<Held()> held;         // what the board holds afterwards
    std::string sound_answer;
    Expected sound_held;
    std::string busy_answer;
    // A wait: under the spell too, the board must end as on the sound run (the wait went on).
    bool waits = false;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Axes 1 to n at rest at 1000, 2000, ...: fast axes, their targets reached. Axis 1 is left
// selected, so that the spell meets the command's first read, not a select.
void axes_at_rest(int n) {
    for (int axis = 1; axis <= n; ++axis) {
        const std::string a = std::to_string(axis);
        run((a + "SV80000").c_str());
        run((a + "SA800000").c_str());
        run((a + "MA" + std::to_string(1000 * axis)).c_str());
    }
    run("0WS");
    run("1TP");
}

// Axis 1 under way to a far target, axis 2 selected: the spell meets the wait's select, which
// silences its reads (0 and 0 would agree).
void axis_1_moving() {
    run("1SV80000");
    run("1SA800000");
    run("1MA40000");
    run("2TP");
}

std::function<std::string()> text(const char* command) {
    return [command] { return run(command); };
}

template <typename F>
std::function<std::string()> result_of(F f) {
    return [f] { return std::to_string(f()); };
}

template <typename F>
std::function<std::string()> no_answer(F f) {
    return [f] {
        f();
        return std::string();
    };
}

// A one-axis query's report, its number taken as settled at `at`.
std::function<std::string()> settled_report(const char* command, int32_t at) {
    return [command, at] {
        const std::string report = run(command);
        const auto colon = report.rfind(':');
        if (colon == std::string::npos || report.rfind("ERROR", 0) == 0) return report;
        const auto value = static_cast<int32_t>(reported_number(report));
        return report.substr(0, colon + 1) + std::to_string(settled(value, at));
    };
}

// A text command's report when the chip did not answer: axdrv_a says so.
std::string busy_report(const std::string& as_sound) {
    return kGeneration == 1 ? kNotReadyReport : as_sound;
}

// The vector moves of the generation: relative by (3000, 4000), absolute to (15000, 25000).
#if AXDRV_GENERATION == 3
void vector_relative() {
    VectorR(1, 2, 3000, 4000, 50000, 100);
}
void vector_absolute() {
    VectorA(1, 2, 15000, 25000, 50000, 100);
}
#elif AXDRV_GENERATION == 2
void vector_relative() {
    VectorR(1, 2, 3000, 4000, 50000);
}
void vector_absolute() {
    VectorA(1, 2, 15000, 25000, 50000);
}
#else
void vector_relative() {
    VectorR_12(50000, 3000, 4000);
}
void vector_absolute() {
    VectorA_12(50000, 15000, 25000);
}
#endif

std::vector<Case> cases() {
    const auto targets_1_to = [](int n) {
        return [n] {
            Held h;
            for (int axis = 1; axis <= n; ++axis) h.push_back(target(axis));
            return h;
        };
    };
    // Read axis 1 last: the read leaves it selected, so that the spell meets the command's read
    // of axis 1, as it did in the prepared board.
    const auto targets_and_velocities_1_2 = [] {
        const int32_t v2 = velocity(2);
        return Held{target(1), target(2), velocity(1), v2};
    };
    const auto velocity_of_1 = [] { return Held{velocity(1)}; };
    const auto velocities_1_to_4 = [] {
        const int32_t v4 = velocity(4);
        const int32_t v3 = velocity(3);
        const int32_t v2 = velocity(2);
        return Held{velocity(1), v2, v3, v4};
    };
    const auto stops_1_to = [](int n) { return [n] { return stop_targets(n); }; };
    const auto rest_of_1 = [] { return Held{at_rest(1)}; };
    const auto limits = [] { return Held{limit_word()}; };
    const auto gain = [] { return Held{selected_gain()}; };
    const auto nothing = [] { return Held{}; };
    const auto at_rest_1 = [] { axes_at_rest(1); };
    const auto at_rest_1_to = [](int n) { return [n] { axes_at_rest(n); }; };
    const auto velocity_40000 = [] { run("1SV40000"); };
    const std::nullopt_t any = std::nullopt;
    const std::string all_st = "1ST:  2ST:  3ST:  4ST:";

    // clang-format off
    std::vector<Case> table = {
        // name, prepare, call, held, sound answer, sound held, busy answer
        {"MoveR", at_rest_1, no_answer([] { MoveR(1, 500); }), targets_1_to(1), "", {1500}, ""},
        {"MoveR_12", at_rest_1_to(2), no_answer([] { MoveR_12(500, -500); }), targets_1_to(2),
         "", {1500, 1500}, ""},
        {"MoveR_123", at_rest_1_to(3), no_answer([] { MoveR_123(500, 500, 500); }),
         targets_1_to(3), "", {1500, 2500, 3500}, ""},
        {"text_MR", at_rest_1, text("1MR500"), targets_1_to(1), "1MR:", {1500}, busy_report("1MR:")},
        {"VectorR", at_rest_1_to(2), no_answer(vector_relative), targets_and_velocities_1_2, "",
         {4000, 6000, any, any}, ""},
        {"VectorA", at_rest_1_to(2), no_answer(vector_absolute), targets_and_velocities_1_2, "",
         {15000, 25000, any, any}, ""},
        // A stop holds the axis where it stands: at rest, at its own target; never at 0.
        {"text_ST", at_rest_1, text("1ST"), stops_1_to(1), "1ST:", {1000}, busy_report("1ST:")},
        {"text_0ST", at_rest_1_to(4), text("0ST"), stops_1_to(4), all_st,
         {1000, 2000, 3000, 4000}, busy_report(all_st)},
        {"text_AB", at_rest_1, text("1AB"), stops_1_to(1), "1AB:", {1000}, busy_report("1AB:")},
        {"text_IV", velocity_40000, text("1IV500"), velocity_of_1, "1IV:", {40500},
         busy_report("1IV:")},
        {"autodetect", [] {}, result_of([] { return autodetect(); }), limits, "255", {255}, "-1"},
        // The count is 4; unread, it is the failure value 0 (it used to read as one axis).
        {"Axis_Installed", [] {}, result_of([] { return Axis_Installed(); }), nothing, "4", {}, "0"},
        // The board test puts back the gain it read (axdrv_a's never did): never one not read.
        {"Board_Installed", [] { run("1DP60"); }, result_of([] { return Board_Installed(); }),
         gain, "1", {by_generation(60, 60, 78)}, "0"},
        // Waits end when the axis has stopped, not at a poll that the chip did not answer; the
        // wait then ended as on the sound board and says nothing of the missed poll.
        {"text_WS", axis_1_moving, text("1WS"), rest_of_1, "1WS: ", {1}, "1WS: ", true},
        {"text_WT1", axis_1_moving, text("1WT1"), rest_of_1, "1WT: ", {1}, "1WT: ", true},
        // Queries answer the failure value 0.
        {"get_pos", at_rest_1, result_of([] { return settled(get_pos(1), 1000); }), nothing,
         "1000", {}, "0"},
        {"text_TP", at_rest_1, settled_report("1TP", 1000), nothing, "1TP:1000", {},
         busy_report("1TP:0")},
        {"text_TT", at_rest_1, text("1TT"), nothing, "1TT:1000", {}, busy_report("1TT:0")},
        {"text_TY", velocity_40000, text("1TY"), nothing, "1TY:40000", {}, busy_report("1TY:0")},
    };
#if AXDRV_GENERATION != 2
    // axdrv_b's WaitStop reads its motion bit the other way round and on this board's chip
    // ends at once with 1 (stopped short) while the axis moves, as it does on a sound board.
    const std::string done = by_generation("2", "", "1");
    table.push_back({"WaitStop", axis_1_moving, result_of([] { return WaitStop(1); }), rest_of_1,
                     done, {1}, done, true});
#endif
#if AXDRV_GENERATION == 3
    // Motor on reads the velocity first, to write it back after the motor-on command (in the
    // older generations it reads nothing).
    const auto motors_off_at_40000 = [] {
        run("0SV40000");
        run("0MF");
        run("1TP");
    };
    table.push_back({"text_MN", motors_off_at_40000, text("1MN"), velocity_of_1, "1MN:", {40000},
                     "1MN:"});
    table.push_back({"text_0MN", motors_off_at_40000, text("0MN"), velocities_1_to_4,
                     "1MN:  2MN:  3MN:  4MN:", {40000, 40000, 40000, 40000},
                     "1MN:  2MN:  3MN:  4MN:"});
#else
    (void)velocities_1_to_4;
#endif
#if AXDRV_GENERATION >= 2
    // The stop that keeps the velocity reads it first (axdrv_a has no such row).
    table.push_back({"text_STP", velocity_40000, text("1STP"), velocity_of_1, "1STP:", {40000},
                     "1STP:"});
    table.push_back({"get_v", at_rest_1, result_of([] { return get_v(1); }), nothing, "0", {},
                     "0"});
#endif
    // clang-format on
    return table;
}

class FailedRead : public SimBoard, public ::testing::WithParamInterface<Case> {};

TEST_P(FailedRead, NothingDerivedReachesTheBoard) {
    TX390_REQUIRE_FAST_MODE();
    const Case& c = GetParam();
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "with the busy spell" : "on the sound board");
        power_up("");
        c.prepare();
        const Held before = c.held();
        if (busy) {
            ASSERT_EQ(tx390sim_set_fault(kBusySpell), 0);
        }
        const std::string answer = c.call();
#if AXDRV_GENERATION >= 2
        const int code = get_ErrorStatus();
#endif
        const Held after = c.held();
        if (!busy) {
            EXPECT_EQ(answer, c.sound_answer);
            ASSERT_EQ(after.size(), c.sound_held.size());
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (c.sound_held[i]) {
                    EXPECT_EQ(after[i], *c.sound_held[i]) << "value " << i;
                }
            }
#if AXDRV_GENERATION >= 2
            EXPECT_EQ(code, 0);
#endif
            continue;
        }
        EXPECT_EQ(answer, c.busy_answer);
        if (c.waits) {
            EXPECT_EQ(after, Held{1}) << "the wait returned while its axis still moved";
        } else {
            EXPECT_EQ(after, before) << "a value computed from an unread value reached the board";
        }
#if AXDRV_GENERATION >= 2
        // A wait went on after the poll the chip missed and ended as on a sound board.
        if (c.waits) {
            EXPECT_EQ(code, 0);
        } else {
            EXPECT_TRUE(code == 12 || code == 50) << "code " << code;
        }
#endif
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FailedRead, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tx390::itest
