// The C++ API against the simulated board in fast mode, one suite for every generation: each
// test runs once per generation, on a board at power-up (positions 0, velocity and
// acceleration 0, status word 257: motion complete and motor on).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stop_token>
#include <thread>
#include <vector>

#include "tx390/tx390.hpp"
#include "tx390sim.h"

namespace tx390 {
namespace {

using namespace std::chrono_literals;

// What differs between the generations where the suite looks.
struct Case {
    Generation generation;
    int number;               // as AXDRV_GENERATION counts
    bool keeps_error_status;  // axdrv_a keeps none
    const char* not_found;    // the report of "1XY"
};

// Named in test names and messages by the generation's letter.
void PrintTo(const Case& c, std::ostream* out) {
    *out << "axdrv_" << static_cast<char>(c.generation);
}

const Case kCases[] = {
    {Generation::c, 3, true, "ERROR[translate]: Command not found: 1XY"},
    {Generation::b, 2, true, "ERROR[translate]: Command not found: 1XY"},
    {Generation::a, 1, false, "ERROR(translate): Command not found: 1XY"},
};

// TX390_BUS, as a user's session sets it.
void set_bus_variable(const char* bus) {
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("TX390_BUS", bus), 0);
#else
    ASSERT_EQ(setenv("TX390_BUS", bus, 1), 0);
#endif
}

class ApiOnSimulatedBoard : public ::testing::TestWithParam<Case> {
  protected:
    // A board at power-up, with extra scenario keys. The simulated board is the process's own
    // (one test program runs every case under Wine), so it is powered up before the library
    // loads, whose load-time step then counts its axes.
    Board board(const std::string& keys = "") {
        const std::string scenario = "mode=fast" + (keys.empty() ? "" : ";" + keys);
        EXPECT_EQ(tx390sim_configure(scenario.c_str()), 0);
        BoardOptions options;
        options.bus = Bus::simulated;
        options.scenario = scenario;
        return Board(GetParam().generation, options);
    }
    // A board made from a stage profile: "x" on axis 1 in mm at 2000 counts/mm, soft limits
    // -5..145 mm, at most 40 mm/s and 400 mm/s^2.
    std::string stage_text(const std::string& bus = "sim") {
        return std::string("schema = 1\n[board]\ngeneration = \"") +
               static_cast<char>(GetParam().generation) + "\"\nbus = \"" + bus +
               "\"\n[[axis]]\nnumber = 1\nname = \"x\"\n"
               "unit = \"mm\"\ncounts_per_unit = 2000\nmax_velocity = 40\n"
               "max_acceleration = 400\nlimits = { min = -5.0, max = 145.0 }\n";
    }
    Board stage_board() {
        EXPECT_EQ(tx390sim_configure("mode=fast"), 0);
        const std::string text = stage_text();
        BoardOptions options;
        options.scenario = "mode=fast";
        return Board(parse_profile(text), options);
    }
    // A board whose axis 1 moves at a speed that reaches a target in a few hundred ms.
    Axis ready_axis(const Board& b, int number = 1) {
        Axis axis = b.axis(number);
        axis.set_velocity(80000);
        axis.set_acceleration(800);
        return axis;
    }
};

TEST_P(ApiOnSimulatedBoard, BoardAnswersAndReadsAsAtPowerUp) {
    const Board b = board();
    EXPECT_EQ(b.generation(), GetParam().generation);
    EXPECT_TRUE(b.answers());
    EXPECT_EQ(b.status_byte(), 128);  // ready, no reference input
    EXPECT_EQ(b.driven_axes(), 4);
    EXPECT_EQ(b.error_status().has_value(), GetParam().keeps_error_status);
    const Axis axis = b.axis(1);
    EXPECT_EQ(axis.position(), 0);
    EXPECT_EQ(axis.position_error(), 0);
    const Status status = axis.status();
    EXPECT_EQ(status.word, 257);
    EXPECT_TRUE(status.motion_complete());
    EXPECT_TRUE(status.motor_on());
    EXPECT_FALSE(status.in_motion());
    EXPECT_FALSE(status.reference_captured());
    EXPECT_FALSE(axis.moving());
}

TEST_P(ApiOnSimulatedBoard, CapabilitiesOfTheGeneration) {
    const Board b = board();
    const bool newer = GetParam().generation != Generation::a;
    EXPECT_EQ(b.driver().number(), GetParam().number);
    EXPECT_EQ(b.driver().has(Capability::error_status), newer);
    EXPECT_EQ(b.driver().has(Capability::velocity_measurement), newer);
    EXPECT_EQ(b.driver().has(Capability::reference_input), newer);
    // What a generation lacks is absent, not a null call.
    EXPECT_EQ(b.axis(1).velocity().has_value(), newer);
}

TEST_P(ApiOnSimulatedBoard, SettingsReadBackAsSet) {
    const Board b = board();
    const Axis axis = b.axis(2);
    axis.set_velocity(12345);
    axis.set_acceleration(77);
    EXPECT_EQ(axis.velocity_setting(), 12345);
    EXPECT_EQ(axis.acceleration_setting(), 77);
}

TEST_P(ApiOnSimulatedBoard, MovesAbsoluteAndRelativeWaitedFor) {
    const Board b = board();
    const Axis axis = ready_axis(b);
    axis.move_to(20000);
    EXPECT_TRUE(axis.moving());
    EXPECT_TRUE(axis.status().in_motion() || !axis.status().motion_complete());
    EXPECT_EQ(axis.wait(), WaitResult::done);
    EXPECT_FALSE(axis.moving());
    EXPECT_EQ(axis.target(), 20000);
    EXPECT_NEAR(axis.position(), 20000, 1);  // the servo settles within one count
    axis.move_by(-5000);
    EXPECT_EQ(axis.wait(), WaitResult::done);
    EXPECT_EQ(axis.target(), 15000);
    EXPECT_NEAR(axis.position(), 15000, 1);
}

// A move at 1 count/s lasts for years: only the limits end its wait.
TEST_P(ApiOnSimulatedBoard, AnAbortedWaitStopsItsAxis) {
    const Board b = board();
    const Axis axis = b.axis(1);
    axis.set_velocity(1);
    axis.set_acceleration(1000);
    axis.move_to(100000000);
    EXPECT_EQ(axis.wait(Limits::after(50ms)), WaitResult::timed_out);
    // Stopped where it stood: the target is the position, and a wait ends (in fast mode the
    // chip's motion bit clears at its next tick, which only a wait lets come).
    EXPECT_EQ(axis.target(), axis.position());
    EXPECT_EQ(axis.wait(Limits::after(5s)), WaitResult::done);

    axis.move_to(100000000);
    std::stop_source stop;
    std::thread requester([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    EXPECT_EQ(axis.wait(Limits::until(stop.get_token())), WaitResult::stop_requested);
    requester.join();
    EXPECT_EQ(axis.target(), axis.position());
    EXPECT_EQ(axis.wait(Limits::after(5s)), WaitResult::done);
}

TEST_P(ApiOnSimulatedBoard, AStopRequestEndsOnlyItsOwnWait) {
    const Board b = board();
    for (int n : {1, 2}) {
        const Axis axis = b.axis(n);
        axis.set_velocity(1);
        axis.set_acceleration(1000);
        axis.move_to(100000000);
    }
    std::stop_source first, second;
    std::atomic<int> second_result{-1};
    std::thread other([&] {
        second_result = static_cast<int>(b.axis(2).wait(Limits::until(second.get_token())));
    });
    first.request_stop();
    EXPECT_EQ(b.axis(1).wait(Limits::until(first.get_token())), WaitResult::stop_requested);
    EXPECT_TRUE(b.axis(2).moving()) << "the other wait's axis still moves";
    second.request_stop();
    other.join();
    EXPECT_EQ(second_result.load(), static_cast<int>(WaitResult::stop_requested));
}

TEST_P(ApiOnSimulatedBoard, ATextWaitCanceledByItsLimitsStopsTheAxesItWaitedOn) {
    const Board b = board();
    b.command("0SV1");
    b.command("0SA1000");
    b.command("0MA100000000");
    const struct {
        const char* line;
        const char* stop;
    } cases[] = {{"1WS", "1ST"}, {"WS", "0ST"}, {"WC1", "0ST"}};
    for (const auto& c : cases) {
        b.command("0MA100000000");
        const Reply reply = b.run(c.line, Limits::after(100ms));
        EXPECT_EQ(reply.report, "Wait canceled") << c.line;
        EXPECT_EQ(reply.ended, WaitResult::timed_out) << c.line;
        EXPECT_EQ(reply.stop_line, c.stop) << c.line;
        EXPECT_EQ(reply.stop_failure, "") << c.line;
        EXPECT_TRUE(reply.failed());
        EXPECT_EQ(b.axis(1).target(), b.axis(1).position()) << c.line;
        EXPECT_EQ(b.axis(1).wait(Limits::after(5s)), WaitResult::done) << c.line;
    }
    // Thrown by command(): a canceled wait is a failure report.
    b.command("1MA100000000");
    EXPECT_THROW(b.command("1WS", Limits::after(50ms)), CommandFailed);
    EXPECT_EQ(b.axis(1).wait(Limits::after(5s)), WaitResult::done);
}

// Without limits too: the cancel request (raised until the wait has ended, since a wait started
// after a request does not see it) ends a text wait, which is a failure, and its axis stops.
TEST_P(ApiOnSimulatedBoard, ATextWaitEndedByTheCancelRequestStopsItsAxis) {
    const Board b = board();
    b.command("1SV1");
    b.command("1SA1000");
    b.command("1MA100000000");
    std::atomic<bool> ended{false};
    std::thread canceler([&] {
        while (!ended) {
            std::this_thread::sleep_for(20ms);
            b.cancel();
        }
    });
    try {
        b.command_raw("1WS");
        ADD_FAILURE() << "1WS ended without a failure";
    } catch (const CommandFailed& failed) {
        EXPECT_EQ(failed.report(), "Wait canceled");
    }
    ended = true;
    canceler.join();
    EXPECT_EQ(b.axis(1).target(), b.axis(1).position()) << "the stop after the wait was not sent";
    EXPECT_EQ(b.axis(1).wait(Limits::after(5s)), WaitResult::done);
}

TEST_P(ApiOnSimulatedBoard, CommandsWithTheToolsStrictnessAndRaw) {
    const Board b = board();
    EXPECT_EQ(b.command("1SV1000"), "1SV:");
    b.command("1SA1000");
    // Refused before the bus: the target stays.
    try {
        b.command("1MA1.5");
        ADD_FAILURE() << "1MA1.5 was sent";
    } catch (const LineRefused& refused) {
        EXPECT_EQ(refused.line(), "1MA1.5");
        EXPECT_NE(std::string(refused.what()).find("'.'"), std::string::npos) << refused.what();
    }
    EXPECT_EQ(b.command("1TT"), "1TT:0");
    // Raw: as the library reads it, 15.
    EXPECT_EQ(b.command_raw("1MA1.5"), "1MA:");
    EXPECT_EQ(b.command("1TT"), "1TT:15");
}

TEST_P(ApiOnSimulatedBoard, ALineIsItsCharactersInEveryFormItIsGivenIn) {
    const Board b = board();
    // A view ends where it says, not at the next NUL: "1MA1000" of "1MA10009".
    const char text[] = "1MA10009";
    b.command(std::string_view(text, 7));
    EXPECT_EQ(b.command("1TT"), "1TT:1000");
    b.command_raw(std::string_view(text, 6));
    EXPECT_EQ(b.command(std::string("1TT")), "1TT:100");
    const std::string line = "1MA2000";
    b.command_raw(line);
    EXPECT_EQ(b.command_raw(std::string_view("1TT")), "1TT:2000");
    b.command(line.c_str() + 1);  // "MA2000": axis 0, every axis
    const std::string axis_2 = b.command("2TT");
    EXPECT_TRUE(axis_2.ends_with("2TT:2000")) << axis_2;
    const char* none = nullptr;
    EXPECT_THROW(b.command(none), std::invalid_argument);
    EXPECT_THROW(b.command_raw(none), std::invalid_argument);
}

TEST_P(ApiOnSimulatedBoard, FailureReportsAreTheirOwnException) {
    const Board b = board();
    const int not_found = GetParam().keeps_error_status ? 101 : 0;
    try {
        b.command("1XY");
        ADD_FAILURE() << "no exception";
    } catch (const CommandFailed& failed) {
        EXPECT_EQ(failed.report(), GetParam().not_found);
        EXPECT_EQ(failed.code().value(), not_found);
        if (not_found != 0) {
            EXPECT_EQ(failed.code(), Errc::command_not_found);
        }
    }
    // The board cleared the code it threw: the next call is not blamed for it.
    EXPECT_EQ(b.axis(1).position(), 0);
    EXPECT_THROW(b.command("1MA2147483648"), CommandFailed);
    EXPECT_EQ(b.command("1TT"), "1TT:0") << "nothing sent for a number out of range";
}

TEST_P(ApiOnSimulatedBoard, AnAxisNotInstalledIsAnErrorWhereTheGenerationKeepsCodes) {
    const Board b = board("axes=2");
    EXPECT_EQ(b.driven_axes(), 2);
    if (!GetParam().keeps_error_status) {
        EXPECT_EQ(b.axis(3).position(), 0);  // refused, with no code to tell
        return;
    }
    try {
        (void)b.axis(3).position();
        ADD_FAILURE() << "no exception";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Errc::axis_not_installed);
        EXPECT_EQ(&error.code().category(), &error_category());
        EXPECT_NE(std::string(error.what()).find("get_pos(3)"), std::string::npos);
    }
    EXPECT_THROW(b.axis(3).move_to(100), Error);
    EXPECT_NO_THROW(b.axis(2).move_to(0)) << "the code was cleared after it was thrown";
    EXPECT_THROW((void)b.axis(5), std::out_of_range);
}

TEST_P(ApiOnSimulatedBoard, TheEdgeSearchFindsTheReferenceOrEndsAtALimit) {
    {
        const Board b = board("ref1=20000");
        const Axis axis = ready_axis(b);
        EXPECT_EQ(axis.find_edge(true), WaitResult::done);
        // It returns with the axis on its way back to where the edge was seen.
        EXPECT_EQ(axis.wait(), WaitResult::done);
        EXPECT_NEAR(axis.position(), 20000, 1000);
    }
    // A limit switch before the reference: axdrv_c and axdrv_b stop there and report it;
    // axdrv_a's search makes no limit test and ends only by its limits.
    const Board b = board("limp1=5000");
    const Axis axis = ready_axis(b);
    try {
        EXPECT_EQ(axis.find_edge(true, Limits::after(300ms)), WaitResult::timed_out);
        EXPECT_EQ(GetParam().generation, Generation::a) << "the limit was not reported";
    } catch (const CommandFailed& failed) {
        EXPECT_NE(GetParam().generation, Generation::a);
        EXPECT_EQ(failed.report(), "No Ref found but Limit hit");
        if (GetParam().keeps_error_status) {
            EXPECT_EQ(failed.code(), Errc::limit_before_reference);
        }
    }
}

TEST_P(ApiOnSimulatedBoard, VectorMovesTakeTheArgumentsOfTheGeneration) {
    const Board b = board();
    VectorMove move{.axis1 = 1,
                    .axis2 = 2,
                    .value1 = 30000,
                    .value2 = 40000,
                    .velocity = 50000,
                    .acceleration = {}};
    const bool takes_acceleration = GetParam().generation == Generation::c;
    if (!takes_acceleration) {
        b.command("1SA120");
        b.command("2SA160");
    }
    VectorMove wrong = move;
    wrong.acceleration = takes_acceleration ? std::nullopt : std::optional<int32_t>(200);
    EXPECT_THROW(b.vector_by(wrong), std::invalid_argument);
    if (takes_acceleration) move.acceleration = 200;
    b.vector_by(move);
    EXPECT_EQ(b.axis(1).wait(), WaitResult::done);
    EXPECT_EQ(b.axis(2).wait(), WaitResult::done);
    EXPECT_NEAR(b.axis(1).position(), 30000, 1);
    EXPECT_NEAR(b.axis(2).position(), 40000, 1);
}

TEST_P(ApiOnSimulatedBoard, TheRecorderSamplesAtStrictlyIncreasingTimes) {
    const Board b = board();
    ready_axis(b, 1);
    ready_axis(b, 2);
    std::vector<Sample> samples;
    std::atomic<bool> moved{false};
    Recording recording;
    recording.axes = {2, 1};
    recording.interval = 5ms;
    recording.on_sample = [&](const Sample& s) {
        samples.push_back(s);
        // Ends once the move was seen and is over.
        return !(moved && !s.axes[0].in_motion && !s.axes[1].in_motion);
    };
    recording.after_first_sample = [&] {
        b.axis(1).move_to(20000);
        b.axis(2).move_to(-10000);
        moved = true;
        return true;
    };
    Recorder recorder(b, recording);
    recorder.wait();
    ASSERT_GE(samples.size(), 3u);
    EXPECT_EQ(samples.front().time_ms, 0u);
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_GT(samples[i].time_ms, samples[i - 1].time_ms) << "sample " << i;
    EXPECT_EQ(samples.front().axes[0].axis, 2);
    EXPECT_EQ(samples.front().axes[1].axis, 1);
    bool seen_moving = false;
    for (const Sample& s : samples) seen_moving = seen_moving || s.axes[1].in_motion;
    EXPECT_TRUE(seen_moving);
    EXPECT_NEAR(samples.back().axes[0].position, -10000, 1);
    EXPECT_NEAR(samples.back().axes[1].position, 20000, 1);
    EXPECT_THROW(Recorder(b, Recording{{5}, 5ms, recording.on_sample, {}}), std::invalid_argument);
}

TEST_P(ApiOnSimulatedBoard, ABusThatTheEnvironmentSetsWinsOverTheProfiles) {
    // A session put on the simulated board stays there, whatever bus a stage's file names;
    // what the program's options set wins over both.
    EXPECT_EQ(tx390sim_configure("mode=fast"), 0);
    const Profile profile = parse_profile(stage_text("none"));
    set_bus_variable("sim");
    EXPECT_TRUE(Board(profile).simulated());
    BoardOptions absent;
    absent.bus = Bus::absent;
    EXPECT_FALSE(Board(profile, absent).simulated());
    set_bus_variable("sim");
}

TEST_P(ApiOnSimulatedBoard, AStageAxisMovesAndSetsInItsUnit) {
    const Board b = stage_board();
    ASSERT_NE(b.profile(), nullptr);
    EXPECT_EQ(b.generation(), GetParam().generation);
    EXPECT_TRUE(b.simulated()) << "the profile's bus";
    const StageAxis x = b.axis("x");
    EXPECT_EQ(x.number(), 1);
    EXPECT_EQ(x.unit(), "mm");
    x.set_velocity(20);       // 40000 counts/s
    x.set_acceleration(250);  // 500000 counts/s^2: 200 steps of 2500
    EXPECT_EQ(x.counts().velocity_setting(), 40000);
    EXPECT_EQ(x.counts().acceleration_setting(), 200);
    x.move_to(12.5);
    EXPECT_EQ(x.counts().target(), 25000);
    EXPECT_EQ(x.wait(Limits::after(5s)), WaitResult::done);
    EXPECT_NEAR(x.position(), 12.5, 1.5 / 2000);  // within one count
    x.move_by(-2.5, "mm");
    EXPECT_EQ(x.counts().target(), 20000);
    EXPECT_DOUBLE_EQ(x.target(), 10.0);
    EXPECT_EQ(x.wait(Limits::after(5s)), WaitResult::done);
    EXPECT_NEAR(x.position(), 10.0, 1.5 / 2000);
}

// Each refused value names its limit and leaves the chip's target and settings as they were.
TEST_P(ApiOnSimulatedBoard, AStageAxisRefusesWhatItsLimitsForbidAndSendsNothing) {
    const Board b = stage_board();
    const StageAxis x = b.axis("x");
    x.set_velocity(20);
    x.set_acceleration(250);
    x.move_to(140);
    ASSERT_EQ(x.wait(Limits::after(5s)), WaitResult::done);
    struct Refused {
        const char* what;
        void (*attempt)(const StageAxis&);
        const char* limit;
    };
    const Refused refused[] = {
        {"move_to above max", [](const StageAxis& a) { a.move_to(145.5); }, "limits.max"},
        {"move_to below min", [](const StageAxis& a) { a.move_to(-5.01); }, "limits.min"},
        {"move_by past max", [](const StageAxis& a) { a.move_by(5.5); }, "limits.max"},
        {"move_to in deg", [](const StageAxis& a) { a.move_to(1, "deg"); }, "unit"},
        {"velocity above max", [](const StageAxis& a) { a.set_velocity(40.5); }, "max_velocity"},
        {"velocity 0", [](const StageAxis& a) { a.set_velocity(0); }, "0"},
        {"velocity in deg", [](const StageAxis& a) { a.set_velocity(1, "deg"); }, "unit"},
        {"acceleration above max", [](const StageAxis& a) { a.set_acceleration(401); },
         "max_acceleration"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        try {
            r.attempt(x);
            ADD_FAILURE() << "not refused";
        } catch (const LimitError& error) {
            EXPECT_EQ(error.limit(), r.limit) << error.what();
        }
        EXPECT_EQ(x.counts().target(), 280000);
        EXPECT_EQ(x.counts().velocity_setting(), 40000);
        EXPECT_EQ(x.counts().acceleration_setting(), 200);
    }
    EXPECT_NO_THROW(x.move_by(5.0)) << "to the limit itself";
    EXPECT_EQ(x.counts().target(), 290000);
}

TEST_P(ApiOnSimulatedBoard, TextLinesAreHeldToTheProfilesLimitsInCounts) {
    // x: -5..145 mm at 2000 counts/mm is -10000..290000 counts, at most 80000 counts/s.
    const Board b = stage_board();
    b.axis(1).set_velocity(80000);
    b.command("1MA200000");
    struct Line {
        const char* line;
        bool refused;
    };
    const Line lines[] = {
        {"1MA290000", false}, {"1MA290001", true},   {"0MA-10001", true}, {"MA-10000", false},
        {"1MR90000", false},  {"1MR90001", true},    {"1SV80000", false}, {"1SV80001", true},
        {"1GH", false},       {"2MA9999999", false}, {"1TP", false},      {"1MA2147483648", false},
    };
    for (const Line& l : lines) {
        const std::string why = limits_refusal(b, l.line);
        EXPECT_EQ(!why.empty(), l.refused) << l.line << ": " << why;
    }
    EXPECT_NE(limits_refusal(b, VectorMove{1, 2, 290001, 0, 1000, 10}, true), "");
    EXPECT_EQ(limits_refusal(b, VectorMove{1, 2, 90000, 0, 1000, 10}, false), "");
    EXPECT_NE(limits_refusal(b, VectorMove{1, 2, 90001, 0, 1000, 10}, false), "");
    EXPECT_EQ(limits_refusal(board(), "1MA999999999"), "") << "no profile, no limits";
}

TEST_P(ApiOnSimulatedBoard, AxesByNameNeedAProfileThatNamesThem) {
    try {
        (void)stage_board().axis("y");
        ADD_FAILURE() << "no exception";
    } catch (const LimitError& error) {
        EXPECT_EQ(error.limit(), "name");
    }
    EXPECT_THROW((void)board().axis("x"), std::invalid_argument);
    EXPECT_EQ(board().profile(), nullptr);
}

// Settings set on one board, saved, loaded into a fresh board and saved again give the same
// file; the load shows the changes first and sends nothing more once they are made.
TEST_P(ApiOnSimulatedBoard, SettingsSavedAndLoadedRoundTrip) {
    const Board first = stage_board();
    for (const char* line :
         {"1SV30000", "1SA160", "1DP250", "1DI30", "1DD700", "1DL2000", "1SB-12", "2SV500", "2DF7"})
        first.command(line);
    const SavedSettings saved = read_settings(first);
    EXPECT_TRUE(saved.not_saved.empty()) << saved.not_saved.front();
    const AxisProfile& x = saved.profile.axis("x");
    EXPECT_EQ(x.velocity, 15.0);       // 30000 counts/s at 2000 counts/mm
    EXPECT_EQ(x.acceleration, 200.0);  // 160 * 2500 counts/s^2
    EXPECT_EQ(x.gains.p, 250);
    EXPECT_EQ(x.registers.at("SB"), -12);
    const std::string file = write_profile(saved.profile);

    const Board fresh = stage_board();
    const Profile loaded = parse_profile(file);
    const std::vector<SettingChange> changes = settings_changes(fresh, loaded);
    const auto velocity = std::find_if(changes.begin(), changes.end(), [](const auto& c) {
        return c.axis == "x (1)" && c.key == "velocity";
    });
    ASSERT_NE(velocity, changes.end());
    EXPECT_EQ(velocity->old_value, "0");  // the power-up velocity
    EXPECT_EQ(velocity->new_value, "30000");
    EXPECT_EQ(velocity->line, "1SV30000");
    EXPECT_EQ(fresh.axis(1).velocity_setting(), 0) << "showing the changes sent nothing";
    load_settings(fresh, changes);
    EXPECT_TRUE(settings_changes(fresh, loaded).empty());
    EXPECT_EQ(write_profile(read_settings(fresh).profile), file);
}

INSTANTIATE_TEST_SUITE_P(Generations, ApiOnSimulatedBoard, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(1, static_cast<char>(info.param.generation));
                         });

// A reply has failed by its report as axdrv_report_is_error tells, whatever its length.
TEST(Bus, NamedAsTX390BusNamesIt) {
    EXPECT_EQ(bus_named("hw"), Bus::hardware);
    EXPECT_EQ(bus_named("sim"), Bus::simulated);
    EXPECT_EQ(bus_named("none"), Bus::absent);
    for (const char* other : {"", "HW", "Sim", "simulated", "hw "})
        EXPECT_EQ(bus_named(other), std::nullopt) << "'" << other << "'";
}

// 'c', 'b' and 'a' name the generations, and no other letter does.
TEST(Generation, NamedByItsLetterOnly) {
    EXPECT_EQ(generation_of('c'), Generation::c);
    EXPECT_EQ(generation_of('b'), Generation::b);
    EXPECT_EQ(generation_of('a'), Generation::a);
    for (char other : {'d', 'C', 'B', 'A', 'x', '3', '\0'})
        EXPECT_EQ(generation_of(other), std::nullopt) << "'" << other << "'";
}

TEST(Reply, FailsByEveryFailureReportAndNoOtherReport) {
    const struct {
        std::string report;
        bool failed;
    } cases[] = {
        {"Wrong Brake Command", true},
        {"No Ref found but Limit hit", true},
        {"Find Edge canceled", true},
        {"Missing Axis, command canceled", true},
        {"Wait canceled", true},
        {"ERROR[translate]: Command not found: 1XY", true},
        {"ERROR", true},
        {"", false},
        {"1SV:", false},
        {"1TP:123456789", false},        // as long as "Wait canceled"
        {"Wait canceled ", false},       // one longer
        {"Find Edge canceleD", false},   // as long as another, one letter off
        {"error[translate]: x", false},  // case matters
        {std::string(300, 'W'), false},
    };
    for (const auto& c : cases) {
        Reply reply;
        reply.report = c.report;
        EXPECT_EQ(reply.failed(), c.failed) << '"' << c.report << '"';
        EXPECT_EQ(reply.failure().empty(), !c.failed) << '"' << c.report << '"';
    }
}

}  // namespace
}  // namespace tx390
