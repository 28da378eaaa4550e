// The application's story in the bus trace: every export of the generation, called with
// arguments of its own, writes exactly its call line with those arguments when it begins and its
// return line with what it returned when it ends, and nothing else of the kind. Runs in the
// CTest entry <g>.trace.call_lines, whose process is traced (TX390_TRACE) from its start.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_fixture.h"
#include "tx390/axdrv_ext.h"

namespace tx390::itest {
namespace {

// The trace's lines as they stand, without the blank comment that fills the rest of a mapped
// window.
std::vector<std::string> trace_lines() {
    const char* path = std::getenv("TX390_TRACE");
    std::ifstream in(path != nullptr ? path : "");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 0 && line[0] == '#' && line.find_first_not_of(' ', 1) == line.npos)
            continue;
        lines.push_back(line);
    }
    return lines;
}

bool is_story_line(const std::string& line) {
    return line.rfind("# call ", 0) == 0 || line.rfind("# return ", 0) == 0;
}

std::string returned(const char* name, int32_t value) {
    return std::string("# return ") + name + " = " + std::to_string(value);
}

std::string returned(const char* name) {
    return std::string("# return ") + name;
}

// The edge search asks get_RefSignal, an export, for the reference input: a nested call, too.
// One export as the export tables give it: its name, the bytes its arguments take (4 each, 8
// for the CommandEntry record), the call line its call below must write, and the call itself,
// which answers the return line that what the call returned must give.
struct ExportCall {
    const char* name;
    int argument_bytes;
    const char* call_line;
    std::function<std::string()> call;
};

constexpr CommandEntry kTP{0x0237, 3, {'T', 'P', ':'}};
// A name length beyond the record: the line shows the field as given and the five name bytes.
constexpr CommandEntry kLongName{0x0231, 84, {'T', 'S', ':', 'x', 'y'}};

// A text as the trace's lines quote it: \" and \\, and \xNN for what is not printable ASCII.
std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += ch;
        } else if (c < 32 || c > 126) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            q += hex;
        } else {
            q += ch;
        }
    }
    return q + "\"";
}

std::string report_line(const char* name, const char* report) {
    return std::string("# return ") + name + ", report " + quoted(report);
}

const std::vector<ExportCall>& export_calls() {
    static const std::vector<ExportCall> table = {
        {"get_pos", 4, "# call get_pos(2)", [] { return returned("get_pos", get_pos(2)); }},
        {"get_PosErr", 4, "# call get_PosErr(3)",
         [] { return returned("get_PosErr", get_PosErr(3)); }},
        {"get_stat", 4, "# call get_stat(4)", [] { return returned("get_stat", get_stat(4)); }},
        {"get_pos4", 4, "# call get_pos4(positions)",
         [] {
             int32_t p[4] = {7, 7, 7, 7};
             get_pos4(p);
             return "# return get_pos4, positions [" + std::to_string(p[0]) + ", " +
                    std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
                    std::to_string(p[3]) + "]";
         }},
        {"execute", 20, "# call execute(1, {0x0237, 3, \"TP:\"}, -7, report)",
         [] {
             char report[256];
             execute(1, kTP, -7, report);
             return report_line("execute", report);
         }},
        {"translate", 8, "# call translate(\"1SV80000\", report)",
         [] {
             char report[129];
             translate("1SV80000", report);
             return report_line("translate", report);
         }},
        {"moving", 4, "# call moving(1)", [] { return returned("moving", moving(1)); }},
        {"Set_BaseAddress", 4, "# call Set_BaseAddress(528)",
         [] {
             Set_BaseAddress(528);
             return returned("Set_BaseAddress");
         }},
        {"Axis_Installed", 0, "# call Axis_Installed()",
         [] { return returned("Axis_Installed", Axis_Installed()); }},
        {"InitBoard", 4, "# call InitBoard(9)", [] { return returned("InitBoard", InitBoard(9)); }},
        {"InitAxis", 4, "# call InitAxis(2)",
         [] {
             InitAxis(2);
             return returned("InitAxis");
         }},
        {"Board_Installed", 0, "# call Board_Installed()",
         [] { return returned("Board_Installed", Board_Installed()); }},
        {"MoveA", 8, "# call MoveA(1, 20000)",
         [] {
             MoveA(1, 20000);
             return returned("MoveA");
         }},
        {"MoveR", 8, "# call MoveR(2, -2147483648)",
         [] {
             MoveR(2, INT32_MIN);
             return returned("MoveR");
         }},
        {"WaitStop", 4, "# call WaitStop(3)", [] { return returned("WaitStop", WaitStop(3)); }},
        {"Init_LS", 16, "# call Init_LS(1, 0, 256, -1)",
         [] {
             Init_LS(1, 0, 256, -1);
             return returned("Init_LS");
         }},
        {"axis_select", 4, "# call axis_select(300)",
         [] {
             axis_select(300);
             return returned("axis_select");
         }},
        {"setQMC", 8, "# call setQMC(17, 120000)",
         [] {
             setQMC(17, 120000);
             return returned("setQMC");
         }},
        {"getQMC", 4, "# call getQMC(108)", [] { return returned("getQMC", getQMC(108)); }},
        {"autodetect", 0, "# call autodetect()",
         [] { return returned("autodetect", autodetect()); }},
        {"set_pos", 8, "# call set_pos(1, 2147483647)",
         [] {
             set_pos(1, INT32_MAX);
             return returned("set_pos");
         }},
        {"MoveA_12", 8, "# call MoveA_12(100, -100)",
         [] {
             MoveA_12(100, -100);
             return returned("MoveA_12");
         }},
        {"MoveA_123", 12, "# call MoveA_123(1, 2, 3)",
         [] {
             MoveA_123(1, 2, 3);
             return returned("MoveA_123");
         }},
        {"MoveR_12", 8, "# call MoveR_12(-5, 5)",
         [] {
             MoveR_12(-5, 5);
             return returned("MoveR_12");
         }},
        {"MoveR_123", 12, "# call MoveR_123(4, 5, 6)",
         [] {
             MoveR_123(4, 5, 6);
             return returned("MoveR_123");
         }},
#if AXDRV_GENERATION == 3
        {"get_BoardStatus", 0, "# call get_BoardStatus()",
         [] { return returned("get_BoardStatus", get_BoardStatus()); }},
        // A type without a preset: InitStage runs the export InitAxis, which writes no lines.
        {"InitStage", 8, "# call InitStage(2, 7)",
         [] {
             InitStage(2, 7);
             return returned("InitStage");
         }},
        {"VectorA", 24, "# call VectorA(1, 2, 3000, 4000, 50000, 2000)",
         [] {
             VectorA(1, 2, 3000, 4000, 50000, 2000);
             return returned("VectorA");
         }},
        {"VectorR", 24, "# call VectorR(2, 1, -300, 400, 60000, 3000)",
         [] {
             VectorR(2, 1, -300, 400, 60000, 3000);
             return returned("VectorR");
         }},
        {"set_pid", 16, "# call set_pid(1, 60, 2, 70000)",
         [] {
             set_pid(1, 60, 2, 70000);
             return returned("set_pid");
         }},
        {"set_vel", 8, "# call set_vel(1, 80000)",
         [] {
             set_vel(1, 80000);
             return returned("set_vel");
         }},
        {"set_acc", 8, "# call set_acc(2, 25000)",
         [] {
             set_acc(2, 25000);
             return returned("set_acc");
         }},
        {"set_Amplifier", 4, "# call set_Amplifier(2)",
         [] { return returned("set_Amplifier", set_Amplifier(2)); }},
        {"get_Limit", 0, "# call get_Limit()", [] { return returned("get_Limit", get_Limit()); }},
        {"get_LimitAxis", 4, "# call get_LimitAxis(2)",
         [] { return returned("get_LimitAxis", get_LimitAxis(2)); }},
        {"get_DIN", 0, "# call get_DIN()", [] { return returned("get_DIN", get_DIN()); }},
        {"set_DOUT", 4, "# call set_DOUT(5)",
         [] {
             set_DOUT(5);
             return returned("set_DOUT");
         }},
#else
        {"StatusBoard", 0, "# call StatusBoard()",
         [] { return returned("StatusBoard", StatusBoard()); }},
#endif
#if AXDRV_GENERATION == 2
        {"VectorA", 20, "# call VectorA(1, 2, 3000, 4000, 50000)",
         [] {
             VectorA(1, 2, 3000, 4000, 50000);
             return returned("VectorA");
         }},
        {"VectorR", 20, "# call VectorR(2, 1, -300, 400, 60000)",
         [] {
             VectorR(2, 1, -300, 400, 60000);
             return returned("VectorR");
         }},
#endif
#if AXDRV_GENERATION >= 2
        {"get_ErrorStatus", 0, "# call get_ErrorStatus()",
         [] { return returned("get_ErrorStatus", get_ErrorStatus()); }},
        {"get_RefSignal", 4, "# call get_RefSignal(1)",
         [] { return returned("get_RefSignal", get_RefSignal(1)); }},
        {"get_v", 4, "# call get_v(1)", [] { return returned("get_v", get_v(1)); }},
        {"AutoFindEdge", 8, "# call AutoFindEdge(1, 1)",
         [] {
             AutoFindEdge(1, 1);
             return returned("AutoFindEdge");
         }},
#else
        {"VectorA_12", 12, "# call VectorA_12(50000, 3000, 4000)",
         [] {
             VectorA_12(50000, 3000, 4000);
             return returned("VectorA_12");
         }},
        {"VectorR_12", 12, "# call VectorR_12(60000, -300, 400)",
         [] {
             VectorR_12(60000, -300, 400);
             return returned("VectorR_12");
         }},
#endif
    };
    return table;
}

// The generation's export list (src/exports/axdrv_<g>.exports) as the build reads it: each
// name and its argument bytes.
std::map<std::string, int> listed_exports() {
    std::istringstream list(TX390_EXPORT_LIST);
    std::map<std::string, int> exports;
    std::string name;
    int bytes = 0;
    while (list >> name >> bytes) exports[name] = bytes;
    return exports;
}

class CallLines : public SimBoard {
  protected:
    void SetUp() override {
        if (std::getenv("TX390_TRACE") == nullptr)
            GTEST_SKIP() << "runs in a traced process (CTest entry <g>.trace.call_lines)";
        // The edge search finds its reference at once and ends by itself.
        power_up("ref1=5000");
        run("1SV80000");
        run("1SA25000");
    }

    // The lines that one call added to the trace.
    template <typename Call>
    static std::vector<std::string> lines_of(Call call, std::string& expected_return) {
        const std::vector<std::string> before = trace_lines();
        expected_return = call();
        std::vector<std::string> after = trace_lines();
        EXPECT_GE(after.size(), before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()))
            << "a call changed lines written before it";
        after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size()));
        return after;
    }
};

TEST_F(CallLines, TheTableIsTheExportList) {
    std::map<std::string, int> table;
    for (const ExportCall& e : export_calls()) table[e.name] = e.argument_bytes;
    EXPECT_EQ(table, listed_exports());
}

TEST_F(CallLines, EveryExportWritesItsCallAndItsReturn) {
    for (const ExportCall& e : export_calls()) {
        SCOPED_TRACE(e.name);
        std::string expected_return;
        const std::vector<std::string> lines = lines_of(e.call, expected_return);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), e.call_line);
        EXPECT_EQ(lines.back(), expected_return);
        const auto story = std::count_if(lines.begin(), lines.end(), is_story_line);
        EXPECT_EQ(story, 2) << "the library's own nested calls write no lines";
    }
}

// Arguments that need a careful line: texts with quotes, control and 8-bit characters, a null
// text or report, and a record whose name length byte is out of range.
TEST_F(CallLines, ArgumentsAreShownAsGiven) {
    struct Case {
        const char* call_line;
        std::function<std::string()> call;
    };
    const Case cases[] = {
        {"# call translate(\"\\\"1\\\\T\\x09P\\xe9\", report)",
         [] {
             char report[129];
             translate("\"1\\T\tP\xe9", report);
             return report_line("translate", report);
         }},
        {"# call translate(NULL, report)",
         [] {
             char report[129];
             translate(nullptr, report);
             return report_line("translate", report);
         }},
        {"# call translate(\"1TP\", NULL)",
         [] {
             translate("1TP", nullptr);
             return returned("translate");
         }},
        {"# call execute(1, {0x0231, 84, \"TS:xy\"}, 2147483647, NULL)",
         [] {
             execute(1, kLongName, INT32_MAX, nullptr);
             return returned("execute");
         }},
        {"# call get_pos4(NULL)",
         [] {
             get_pos4(nullptr);
             return returned("get_pos4");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call_line);
        std::string expected_return;
        const std::vector<std::string> lines = lines_of(c.call, expected_return);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), c.call_line);
        EXPECT_EQ(lines.back(), expected_return);
    }
}

// translate reads at most 255 characters of its text; its line shows no more.
TEST_F(CallLines, ALongTextIsShownAsFarAsItIsRead) {
    const std::string text = "1TP" + std::string(400, ' ');
    std::string expected_return;
    const std::vector<std::string> lines = lines_of(
        [&] {
            char report[129];
            translate(text.c_str(), report);
            return report_line("translate", report);
        },
        expected_return);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "# call translate(\"" + text.substr(0, 255) + "\", report)");
    EXPECT_EQ(lines.back(), expected_return);
}

// Another thread's call while a wait pauses between its polls stands inside the wait's lines,
// each return naming its export. The wait ("WC1": an input that nothing sets) ends only at the
// cancel request, which the other thread raises after its own call.
TEST_F(CallLines, AnotherThreadsCallStandsInsideAWait) {
    TX390_REQUIRE_FAST_MODE();
    // The wait has begun once the board's clock moves: in fast mode only the wait's polls read
    // it. (Where the trace is written at each return, the wait's call line is not in the file
    // before it returns, so the file cannot tell.)
    const uint32_t before = tx390sim_now_ms();
    const auto waiting = [before] { return tx390sim_now_ms() != before; };
    std::string wait_report;
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        wait_report = run("WC1");
        done = true;
    });
    while (!waiting()) std::this_thread::yield();
    const int32_t position = get_pos(2);
    while (!done) {
        axdrv_cancel();
        std::this_thread::yield();
    }
    waiter.join();

    std::vector<std::string> story;
    for (const std::string& line : trace_lines())
        if (is_story_line(line)) story.push_back(line);
    const std::vector<std::string> expected = {
        "# call translate(\"WC1\", report)",
        "# call get_pos(2)",
        returned("get_pos", position),
        report_line("translate", wait_report.c_str()),
    };
    ASSERT_GE(story.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(story.end() - 4, story.end()), expected);
}

}  // namespace
}  // namespace tx390::itest
