// The bus trace: every access appended as "<in|out> <port> <value>", runs written once with *N.
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library_fixture.h"
#include "platform/platform.h"

namespace tx390::test {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Trace : public LibraryTest {
  protected:
    // A file of this process's own: the three generations' test programs run in parallel.
    Trace()
        : path_(::testing::TempDir() + "tx390-trace-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        std::remove(path_.c_str());
    }
    ~Trace() override { std::remove(path_.c_str()); }

    // Runs accesses on the scripted bus through a trace into path, and flushes the trace.
    template <typename Accesses>
    void traced(const std::string& path, Accesses accesses) {
        const platform::Backend scripted = platform::backend();
        platform::install_backend(platform::traced_backend(scripted, path.c_str()));
        accesses();
        platform::flush_trace();
        platform::install_backend(scripted);
    }

    std::string path_;
};

constexpr uint16_t kBase = 528;

TEST_F(Trace, RecordsEveryAccessByPortNameAndCompressesRuns) {
    bus.expect(Script()
                   .not_ready(3)
                   .ready()
                   .out(Port::Command, 17)
                   .out(Port::Data, 0)
                   .out(Port::Data, 0)
                   .in(Port::Digital, 5)
                   .out(Port::Config, 9));
    traced(path_, [] {
        for (int i = 0; i < 4; ++i) platform::backend().port_in(kBase + 1);
        platform::backend().port_out(kBase + 1, 17);
        platform::backend().port_out(kBase, 0);
        platform::backend().port_out(kBase, 0);
        EXPECT_EQ(platform::backend().port_in(kBase + 3), 5);
        platform::backend().port_out(kBase + 2, 9);
    });
    EXPECT_TRUE(bus.finished());

    EXPECT_EQ(read_file(path_),
              "# tx390 bus trace\n"
              "in command 0*3\n"
              "in command 128\n"
              "out command 17\n"
              "out data 0*2\n"
              "in digital 5\n"
              "out config 9\n");
}

// A trace that cannot be opened, or whose writes fail, is said once on stderr, however many
// accesses follow; they all still reach the bus.
TEST_F(Trace, AFileThatCannotBeWrittenIsSaidOnce) {
    struct Case {
        std::string path;
        std::string told;
    };
    const std::string unopenable = path_ + "-no-such-directory/trace";
    const Case cases[] = {
        {unopenable, "tx390: cannot open the bus trace file \"" + unopenable + "\" ("},
#ifndef _WIN32
        {"/dev/full", "tx390: cannot write the bus trace to \"/dev/full\" ("},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        bus.expect(Script().out(Port::Config, 9).in(Port::Digital, 5).out(Port::Data, 1));
        ::testing::internal::CaptureStderr();
        traced(c.path, [] {
            platform::backend().port_out(kBase + 2, 9);
            EXPECT_EQ(platform::backend().port_in(kBase + 3), 5);
            platform::backend().port_out(kBase, 1);
        });
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(bus.finished());
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << "not one line: " << told;
    }
}

// A comment line ends the run before it: the accesses after it are another run.
TEST_F(Trace, ACommentLineEndsTheRunBeforeIt) {
    bus.expect(Script().ready(3));
    traced(path_, [] {
        platform::backend().port_in(kBase + 1);
        platform::backend().port_in(kBase + 1);
        const char line[] = "# call get_stat(1)";
        platform::trace_comment(line, sizeof line - 1);
        platform::backend().port_in(kBase + 1);
    });
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(read_file(path_),
              "# tx390 bus trace\n"
              "in command 128*2\n"
              "# call get_stat(1)\n"
              "in command 128\n");
}

// An export on a traced bus writes its call line before its accesses and its return line
// after them.
TEST_F(Trace, AnExportTellsItsCallAndItsReturn) {
    struct Case {
        const char* what;
        Script script;
        void (*call)();
        const char* call_line;
        const char* return_line;
    };
    const Case cases[] = {
        {"a command", Script().command(26, 0), [] { setQMC(26, 0); }, "# call setQMC(26, 0)",
         "# return setQMC"},
        {"a read", Script().read(108, 0x21), [] { EXPECT_EQ(getQMC(108), 0x21); },
         "# call getQMC(108)", "# return getQMC = 33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(path_.c_str());
        bus.expect(c.script);
        traced(path_, c.call);
        EXPECT_TRUE(bus.finished());
        std::istringstream lines(read_file(path_));
        std::vector<std::string> comments;
        std::string line, last;
        for (; std::getline(lines, line); last = line)
            if (line[0] == '#' && line != "# tx390 bus trace") comments.push_back(line);
        EXPECT_EQ(comments, (std::vector<std::string>{c.call_line, c.return_line}));
        EXPECT_EQ(last, c.return_line);
    }
}

// A backend installed directly closes the trace: calls on it would be written without their
// accesses.
TEST_F(Trace, InstallingAnotherBackendEndsTheTrace) {
    traced(path_, [] {});
    EXPECT_FALSE(platform::g_trace_open);
    const char line[] = "# call get_stat(1)";
    platform::trace_comment(line, sizeof line - 1);
    EXPECT_EQ(read_file(path_), "# tx390 bus trace\n");
}

}  // namespace
}  // namespace tx390::test
