// The fault matrix: every export of the generation under every fault of the simulated board, the
// fault injected just before the call and, in a process of its own per fault, already met by the
// library's load step. Each call must come back (the process survives, no sanitizer speaks), come
// back within a bound of real time unless it is a wait the library leaves unlimited (those come
// back at the cancel request a watchdog raises after the bound), and leave an ErrorStatus that
// the fault explains by the documented meaning of the codes, and nothing else.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"
#include "tx390/axdrv_ext.h"

namespace tx390::itest {
namespace {

using namespace std::chrono_literals;

// ---- the codes, by their documented meaning -----------------------------------------------------

constexpr int kNoCode = 0;
constexpr int kChecksumDiffers = 1;
constexpr int kReadyLostInTransfer = 10;
constexpr int kNotReadyBeforeOpcode = 12;
constexpr int kNotReadyForSelect = 50;
constexpr int kSearchCanceled = 230;
constexpr int kWaitCanceled = 233;

// ---- the faults ---------------------------------------------------------------------------------

struct Fault {
    const char* name;  // the test's name, and the CTest entry's
    const char* text;  // as tx390sim_set_fault and the scenario's fault= key take it
    // The codes a call may leave when the fault is injected just before it.
    std::set<int> codes;
    // The further codes a call may leave when the library's load step met the fault too.
    std::set<int> at_load;
};

// Why each set is what it is. The calls name axis 1 (the two- and three-axis moves also axes 2
// and 3) and small values, so no checksum the library expects is 0 or 0xFFFF by chance. Every
// call starts with ErrorStatus 0; a call that reaches no chip (the digital I/O, the status byte)
// leaves it so under every fault.
const std::vector<Fault>& faults() {
    static const std::vector<Fault> table = {
        // A board without fault and valid arguments: nothing to report.
        {"none", "none", {kNoCode}, {}},
        // Every ready poll fails. A command's first poll fails (12) and its checksum phase finds
        // the chip not ready too and returns without a code, so never 1; a select fails (50) and
        // silences the rest of its command; a read answers 0 with 12 and silences the rest of
        // its command. No transfer ever starts (each begins after a ready poll), so the ready
        // cannot be lost inside one: no 10. At load the axis count read fails: the four axes
        // stay installed, so no 51.
        {"never_ready", "never_ready", {kNoCode, kNotReadyBeforeOpcode, kNotReadyForSelect}, {}},
        // No board: every port reads 0xFF. Every poll succeeds at once (bit 7), so never 10, 12
        // or 50; every checksum reads 0xFFFF, which no command of the matrix expects (1); reads
        // answer all ones without a code. An edge search's long move leaves that 1, so the
        // search ends at once with it and never polls the status word (whose 0xFFFF would read
        // as a limit hit). At load the version word counts eight axes, capped at four: all axes
        // of the matrix are installed.
        {"all_ones", "all_ones", {kNoCode, kChecksumDiffers}, {}},
        // The ready bit clears for good after two data-port bytes. The data port moves whole
        // words (one-word commands, reads and checksums: 2 bytes; two-word commands and long
        // reads: 4), so the drop falls between words: inside a two-word command or a long read
        // the next word's poll fails (10); after it a command fails before its opcode (12,
        // its checksum phase returning without a code) and a select fails (50). A checksum
        // word is never split, so never 1. A call with at most two data bytes ends before the
        // drop shows (0). At load the version read takes the two bytes and counts four axes.
        {"drop_ready_2",
         "drop_ready:2",
         {kNoCode, kReadyLostInTransfer, kNotReadyBeforeOpcode, kNotReadyForSelect},
         {}},
        // Every checksum offered is wrong: every command leaves 1; reads and selects work.
        {"bad_checksum", "bad_checksum", {kNoCode, kChecksumDiffers}, {}},
        // The first 6000 status reads show not ready: the call's first ready poll (5000 reads)
        // fails, the next one succeeds within its 5000, and the chip stays ready. Where that
        // first poll is a select's, the select fails (50); where it is a command's (12), the
        // command's checksum phase then finds the chip ready and reads the checksum of a command
        // never sent (1), so 12 stays only from a read, which answers 0 with 12 and silences the
        // rest of its command (a wait's poll that fails so is polled again and leaves nothing).
        // Nothing loses ready inside a transfer: no 10. At load the axis count read is the
        // first poll: not read, the four axes stay (no 51).
        {"ready_after_6000",
         "ready_after:6000",
         {kNoCode, kChecksumDiffers, kNotReadyBeforeOpcode, kNotReadyForSelect},
         {}},
        // Ready at the 5000th status read: within the poll limit, a sound board.
        {"ready_after_4999", "ready_after:4999", {kNoCode}, {}},
    };
    return table;
}

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.text;
}

// axdrv_a keeps no ErrorStatus to compare.
[[maybe_unused]] std::string listed(const std::set<int>& codes) {
    std::ostringstream s;
    s << "{";
    for (int c : codes) s << (c == *codes.begin() ? "" : ", ") << c;
    s << "}";
    return s.str();
}

// ---- the calls ----------------------------------------------------------------------------------

enum class Wait {
    Bounded,    // no wait without a time limit: back before the bound, fault or not
    Unlimited,  // a wait without a time limit whose end the sound board reaches by itself
    Endless,    // a wait without a time limit whose end the sound board never reaches
};

void PrintTo(Wait w, std::ostream* os) {
    *os << (w == Wait::Bounded ? "bounded" : w == Wait::Unlimited ? "unlimited" : "endless");
}

constexpr int kNoCodeOfItsOwn = -1;

struct Call {
    const char* name;  // the export and its arguments
    std::function<void()> run;
    Wait wait = Wait::Bounded;
    // The code a canceled wait leaves (230, 233), or kNoCodeOfItsOwn: then the fault's codes.
    int canceled_code = kNoCodeOfItsOwn;
    // Board state the call needs, set up before the fault is injected.
    std::function<void()> prepare = {};
    // A bounded wait whose own limit, on a chip that never answers, is counted in polls that
    // each cost a failed ready poll (5000 status reads): an instrumented build takes seconds.
    bool slow_to_give_up = false;
};

constexpr CommandEntry kTP{0x0237, 3, {'T', 'P', ':'}};
constexpr CommandEntry kFEN{0x14F3, 4, {'F', 'E', 'N', ':'}};

void execute_row(const CommandEntry& row) {
    char report[256];
    execute(1, row, 0, report);
}

void translate_text(const char* text) {
    char report[129];  // the documented minimum
    translate(text, report);
}

template <int32_t(AXDRV_CALL* F)(int32_t)>
void call1() {
    (void)F(1);
}

// Each export at least once, with valid arguments. Axis 1 stands at its target 0 with its
// reference switch at 5000 (for the negative search at -5000), so the waits and searches end by
// themselves on a sound board; "WC1" waits for an input that nothing sets and "WA" for 24 days
// (beyond the bound even in fast mode), so that the cancel path runs under every fault.
const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {"get_pos(1)", call1<get_pos>},
        {"get_PosErr(1)", call1<get_PosErr>},
        {"get_stat(1)", call1<get_stat>},
        {"get_pos4(p)",
         [] {
             int32_t p[4];
             get_pos4(p);
         }},
        {"execute(1, TP:)", [] { execute_row(kTP); }},
        {"execute(1, FEN:)", [] { execute_row(kFEN); }, Wait::Unlimited, kSearchCanceled,
         [] { tx390sim_set_reference(1, -5000); }},
        {"translate(1TP)", [] { translate_text("1TP"); }},
        {"translate(1MA100)", [] { translate_text("1MA100"); }},
        // The commands that compute what they send from a read.
        {"translate(1MR100)", [] { translate_text("1MR100"); }},
        {"translate(0ST)", [] { translate_text("0ST"); }},
        {"translate(1IV100)", [] { translate_text("1IV100"); }},
        {"translate(0MN)", [] { translate_text("0MN"); }},
        {"translate(1WS)", [] { translate_text("1WS"); }, Wait::Unlimited, kWaitCanceled},
        {"translate(1WT1)", [] { translate_text("1WT1"); }, Wait::Unlimited, kWaitCanceled},
        // axdrv_a accepts "WA" and returns at once.
        {"translate(WA2147483647)", [] { translate_text("WA2147483647"); },
         by_generation(Wait::Endless, Wait::Endless, Wait::Bounded), kWaitCanceled},
        {"translate(WC1)", [] { translate_text("WC1"); }, Wait::Endless, kWaitCanceled},
        {"translate(1FEP)", [] { translate_text("1FEP"); }, Wait::Unlimited, kSearchCanceled},
        {"moving(1)", call1<moving>},
        {"Set_BaseAddress(528)", [] { Set_BaseAddress(528); }},
        {"Axis_Installed()", [] { (void)Axis_Installed(); }},
        {"InitBoard(9)", [] { (void)InitBoard(9); }},
        {"InitAxis(1)", [] { InitAxis(1); }},
        {"Board_Installed()", [] { (void)Board_Installed(); }},
        {"MoveA(1, 100)", [] { MoveA(1, 100); }},
        {"MoveR(1, 100)", [] { MoveR(1, 100); }},
        // Without a time limit in axdrv_c and axdrv_b; axdrv_a's gives up at a standstill.
        {"WaitStop(1)",
         call1<WaitStop>,
         by_generation(Wait::Unlimited, Wait::Unlimited, Wait::Bounded),
         kNoCodeOfItsOwn,
         {},
         kGeneration == 1},
        {"Init_LS(0, 0, 0, 0)", [] { Init_LS(0, 0, 0, 0); }},
        {"axis_select(1)", [] { axis_select(1); }},
        {"setQMC(17, 120000)", [] { setQMC(17, 120000); }},
        {"getQMC(55)", [] { (void)getQMC(55); }},
        {"autodetect()", [] { (void)autodetect(); }},
        {"set_pos(1, 0)", [] { set_pos(1, 0); }},
        {"MoveA_12(100, 100)", [] { MoveA_12(100, 100); }},
        {"MoveA_123(100, 100, 100)", [] { MoveA_123(100, 100, 100); }},
        {"MoveR_12(100, 100)", [] { MoveR_12(100, 100); }},
        {"MoveR_123(100, 100, 100)", [] { MoveR_123(100, 100, 100); }},
#if AXDRV_GENERATION == 3
        {"get_BoardStatus()", [] { (void)get_BoardStatus(); }},
        {"InitStage(1, 1)", [] { InitStage(1, 1); }},
        {"VectorA(1, 2, 100, 100, 80000, 25000)", [] { VectorA(1, 2, 100, 100, 80000, 25000); }},
        {"VectorR(1, 2, 100, 100, 80000, 25000)", [] { VectorR(1, 2, 100, 100, 80000, 25000); }},
        {"set_pid(1, 60, 0, 0)", [] { set_pid(1, 60, 0, 0); }},
        {"set_vel(1, 80000)", [] { set_vel(1, 80000); }},
        {"set_acc(1, 25000)", [] { set_acc(1, 25000); }},
        {"set_Amplifier(1)", [] { (void)set_Amplifier(1); }},
        {"get_Limit()", [] { (void)get_Limit(); }},
        {"get_LimitAxis(1)", call1<get_LimitAxis>},
        {"get_DIN()", [] { (void)get_DIN(); }},
        {"set_DOUT(0)", [] { set_DOUT(0); }},
#else
        {"StatusBoard()", [] { (void)StatusBoard(); }},
#endif
#if AXDRV_GENERATION == 2
        {"VectorA(1, 2, 100, 100, 80000)", [] { VectorA(1, 2, 100, 100, 80000); }},
        {"VectorR(1, 2, 100, 100, 80000)", [] { VectorR(1, 2, 100, 100, 80000); }},
#endif
#if AXDRV_GENERATION >= 2
        {"get_ErrorStatus()", [] { (void)get_ErrorStatus(); }},
        {"get_RefSignal(1)", call1<get_RefSignal>},
        {"get_v(1)", call1<get_v>},
        {"AutoFindEdge(1, 1)", [] { AutoFindEdge(1, 1); }, Wait::Unlimited, kSearchCanceled},
#else
        {"VectorA_12(80000, 100, 100)", [] { VectorA_12(80000, 100, 100); }},
        {"VectorR_12(80000, 100, 100)", [] { VectorR_12(80000, 100, 100); }},
#endif
    };
    return table;
}

std::string export_of(const Call& call) {
    const std::string name = call.name;
    return name.substr(0, name.find('('));
}

// The generation's export list (src/exports/axdrv_<g>.exports), as the build passes it.
std::set<std::string> listed_exports() {
    std::istringstream names(TX390_EXPORT_NAMES);
    std::set<std::string> set;
    for (std::string name; names >> name;) set.insert(name);
    return set;
}

TEST(FaultMatrixCalls, CoverEveryExportOfTheList) {
    std::set<std::string> covered;
    for (const Call& call : calls()) covered.insert(export_of(call));
    EXPECT_EQ(covered, listed_exports());
}

// ---- the watchdog -------------------------------------------------------------------------------

// Fast mode makes every bounded call finish in milliseconds; this only tells a wait that does
// not end by itself from one that does.
constexpr auto kBound = 1s;
// A wait that never ends by itself on a sound board is canceled almost at once: waiting the
// whole bound for it would only cost time.
constexpr auto kEndlessBound = 20ms;
// A bounded wait that is slow to give up on a chip that never answers (Call::slow_to_give_up).
constexpr auto kSlowGiveUpBound = 30s;
// A call still running this long after the first cancel request ignores it: the process stops
// with the cell's name instead of running into the test's timeout.
constexpr auto kCancelIgnored = 10s;

// Runs call on this thread while a watchdog thread waits a bound of real time for it and then
// raises the cancel request, again and again, until it has returned. True when it had to.
bool needed_the_cancel(const std::function<void()>& call, std::chrono::milliseconds bound,
                       const std::string& cell) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool canceled = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (returned.wait_for(lock, bound, [&] { return done; })) return;
        canceled = true;
        const auto give_up = std::chrono::steady_clock::now() + kCancelIgnored;
        do {
            if (std::chrono::steady_clock::now() > give_up) {
                std::fprintf(stderr, "%s did not return at the cancel request\n", cell.c_str());
                std::abort();
            }
            axdrv_cancel();
        } while (!returned.wait_for(lock, 1ms, [&] { return done; }));
    });
    call();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    return canceled;
}

// ---- the matrix ---------------------------------------------------------------------------------

class FaultMatrix : public SimBoard, public ::testing::WithParamInterface<Fault> {
  protected:
    // Each cell powers the board up itself (a load-time process must first see its load step).
    void SetUp() override {}

    // Every call of the table with the fault injected just before it. at_load: the process's
    // scenario carried the fault when the library loaded.
    void run_every_call(bool at_load) {
        TX390_REQUIRE_FAST_MODE();
        const Fault& fault = GetParam();
        std::set<int> allowed = fault.codes;
        if (at_load) allowed.insert(fault.at_load.begin(), fault.at_load.end());
        // A fault that leaves nothing to report must not change how the waits end either.
        const bool sound_board = fault.codes == std::set<int>{kNoCode};
        std::set<int> seen;
        int canceled = 0;
        for (const Call& call : calls()) {
            const std::string cell = std::string(call.name) + " under " + fault.text +
                                     (at_load ? " (also at load)" : "");
            SCOPED_TRACE(cell);
            // The scenario's own fault is cleared: the preparation runs on a sound board.
            power_up("fault=none;ref1=5000");
            run("1SV80000");
            run("1SA25000");
            if (call.prepare) call.prepare();
            clear_error_status();
            ASSERT_EQ(tx390sim_set_fault(fault.text), 0);

            const auto bound = call.wait == Wait::Endless ? kEndlessBound
                               : call.slow_to_give_up     ? kSlowGiveUpBound
                                                          : kBound;
            const bool needed = needed_the_cancel(call.run, bound, cell);
            if (needed) ++canceled;
            if (sound_board) {
                EXPECT_EQ(needed, call.wait == Wait::Endless)
                    << (needed ? "a sound board did not end it" : "it ended without the cancel");
            } else if (needed) {
                EXPECT_NE(call.wait, Wait::Bounded)
                    << "came back only at the cancel request, yet it is no unlimited wait";
            }
#if AXDRV_GENERATION >= 2
            const int code = get_ErrorStatus();
            if (needed && call.canceled_code != kNoCodeOfItsOwn) {
                EXPECT_EQ(code, call.canceled_code) << "the code of the canceled wait";
            } else {
                seen.insert(code);
                EXPECT_TRUE(allowed.count(code) == 1)
                    << "ErrorStatus " << code << ", the fault explains only " << listed(allowed);
            }
#endif
        }
#if AXDRV_GENERATION >= 2
        // The sets are exact the other way, too: each code the fault explains shows somewhere.
        EXPECT_EQ(seen, allowed);
#endif
        // An absent board answers every wait of axdrv_a at once (every input and every status
        // bit reads 1); elsewhere at least one wait runs into the cancel request.
        if (!(kGeneration == 1 && std::string(fault.text) == "all_ones")) {
            EXPECT_GT(canceled, 0) << "the cancel path did not run";
        }
    }
};

class FaultBeforeTheCall : public FaultMatrix {};
class FaultAtLoad : public FaultMatrix {};

TEST_P(FaultBeforeTheCall, EveryExport) {
    run_every_call(false);
}

// In a process of its own whose TX390_SIM carries the fault (CTest entries <g>.load.fault_*):
// the load step (the axis count, the base address) met it before the first call.
TEST_P(FaultAtLoad, EveryExport) {
    const Fault& fault = GetParam();
    TX390_REQUIRE_LOAD_SCENARIO(std::string("fault_") + fault.name);
    ASSERT_NE(base_scenario().find(std::string("fault=") + fault.text), std::string::npos)
        << "the process's scenario does not carry the fault";
    // The load step's own code, before anything else touches the library or the board.
#if AXDRV_GENERATION >= 2
    const int code = get_ErrorStatus();
    EXPECT_TRUE(fault.codes.count(code) == 1)
        << "the load step left ErrorStatus " << code << ", the fault explains only "
        << listed(fault.codes);
#else
    (void)StatusBoard();  // on Windows the first call runs the load step
#endif
    run_every_call(true);
}

const auto kFaultName = [](const ::testing::TestParamInfo<Fault>& info) {
    return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultBeforeTheCall, ::testing::ValuesIn(faults()), kFaultName);
INSTANTIATE_TEST_SUITE_P(Faults, FaultAtLoad, ::testing::ValuesIn(faults()), kFaultName);

}  // namespace
}  // namespace tx390::itest
