// Traced programs whose trace target misbehaves: a FIFO that no process reads, a FIFO whose
// reader goes away, a file that may grow less than one mapped window. Each time the program
// runs to its end as it would untraced, and the trace's failure is said once on stderr.
//   trace_targets_test <trace_loop_child> <directory>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "decoder.h"

namespace {

std::string g_child;
std::string g_directory;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Ended {
    bool in_time = false;
    int status = 0;
    std::string told;  // its stderr
};

// Runs the loop child for calls calls on the simulated board, traced into trace, with its file
// size limited to file_limit bytes unless that is 0. meanwhile runs while the child does; the
// child must end within 10 s.
Ended run_traced(
    const std::string& trace, const char* calls, rlim_t file_limit = 0,
    const std::function<void()>& meanwhile = [] {}) {
    const std::string told = g_directory + "/told";
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        dup2(err, 2);
        dup2(null, 1);
        if (file_limit != 0) {
            const rlimit limit{file_limit, file_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        setenv("TX390_BUS", "sim", 1);
        setenv("TX390_SIM", "mode=fast", 1);
        setenv("TX390_TRACE", trace.c_str(), 1);
        execl(g_child.c_str(), g_child.c_str(), calls, static_cast<char*>(nullptr));
        _exit(127);
    }
    meanwhile();
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(ended.in_time = waitpid(pid, &ended.status, WNOHANG) == pid) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended.in_time) {
        kill(pid, SIGKILL);
        waitpid(pid, &ended.status, 0);
    }
    ended.told = read_file(told);
    return ended;
}

// The child ended by itself, as untraced, and said one line beginning with told.
void expect_ended_saying(const Ended& ended, const std::string& told) {
    EXPECT_TRUE(ended.in_time) << "the program hung";
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
        << (WIFSIGNALED(ended.status) ? "killed by signal " + std::to_string(WTERMSIG(ended.status))
                                      : "exit status " + std::to_string(ended.status >> 8));
    EXPECT_EQ(ended.told.rfind(told, 0), 0u) << ended.told;
    EXPECT_EQ(ended.told.find('\n'), ended.told.size() - 1) << "not one line: " << ended.told;
}

class TraceTarget : public ::testing::Test {
  protected:
    TraceTarget()
        : path_(g_directory + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        std::remove(path_.c_str());
    }
    ~TraceTarget() override { std::remove(path_.c_str()); }
    std::string path_;
};

// Opening a FIFO for writing waits for a reader: the library's load never does.
TEST_F(TraceTarget, AFifoThatNoProcessReadsIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    const Ended ended = run_traced(path_, "100");
    expect_ended_saying(ended, "tx390: cannot open the bus trace file \"" + path_ +
                                   "\" (no process reads the FIFO); the program goes on "
                                   "without a trace");
}

// The reader reads the start of the trace and goes away while the program writes on: the write
// fails with EPIPE, which ends the trace and raises no SIGPIPE in the program.
TEST_F(TraceTarget, AFifoWhoseReaderGoesAwayEndsTheTraceNotTheProgram) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string first;
    const Ended ended = run_traced(path_, "20000", 0, [&] {
        pollfd ready{reader, POLLIN, 0};
        char block[256];
        ssize_t n = 0;
        if (poll(&ready, 1, 10000) == 1 && (n = read(reader, block, sizeof block)) > 0)
            first.assign(block, static_cast<size_t>(n));
        close(reader);
    });
    EXPECT_EQ(first.rfind("# tx390 bus trace\n", 0), 0u) << first;
    expect_ended_saying(ended, "tx390: cannot write the bus trace to \"" + path_ +
                                   "\" (Broken pipe); tracing stopped");
}

// A file limited to less than a window (as a file system with less room would be) is written
// through smaller windows until even the smallest does not fit; the trace then ends, said once,
// with its lines whole. The limit raises no SIGXFSZ in the program either.
TEST_F(TraceTarget, AFileWithLessRoomThanAWindowIsTracedInSmallerOnes) {
    constexpr rlim_t kLimit = 300 << 10;  // of the run's 1.2 MB
    const Ended ended = run_traced(path_, "20000", kLimit);
    expect_ended_saying(ended, "tx390: cannot write the bus trace to \"" + path_ +
                                   "\" (File too large); tracing stopped");
    const std::string trace = read_file(path_);
    EXPECT_GE(trace.size(), kLimit - (16 << 10));
    EXPECT_LE(trace.size(), kLimit);
    EXPECT_EQ(trace.rfind("# tx390 bus trace\n# load axdrv_c\n", 0), 0u);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n');
    std::istringstream in(trace);
    std::ostringstream report;
    const tracedecode::Outcome o = tracedecode::decode(in, report, tracedecode::Options{});
    EXPECT_TRUE(o.input_ok) << o.input_error;
    EXPECT_EQ(o.violations, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <trace_loop_child> <directory>\n", argv[0]);
        return 2;
    }
    g_child = argv[1];
    g_directory = argv[2];
    return RUN_ALL_TESTS();
}
