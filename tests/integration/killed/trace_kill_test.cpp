// Traced programs killed with SIGKILL: the trace needs no exit to be complete.
//   trace_kill_test after_export <trace_kill_child> <trace>
// The child is killed right after an export returned: the trace holds that export's last access
// and its return line, and nothing but trace lines. The child writes its digital output byte 5
// twice, by two calls, so the trace must end with the story of both, each access under its own
// call (a run never reaches across a call line).
//   trace_kill_test any_moment <trace_loop_child> <trace>
// The child, calling set_DOUT in a loop, is killed at 100 random moments of its run (its load
// and the moves of its mapped window among them): each time the decoder reads the trace, and it
// holds the return line of every call that had returned.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decoder.h"

namespace {

// Starts program (with its arguments) on the simulated board, traced into trace; its standard
// output goes to out when that is not negative.
pid_t start_traced(const std::vector<std::string>& command, const std::string& trace, int out) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (out >= 0) dup2(out, 1);
        setenv("TX390_BUS", "sim", 1);
        setenv("TX390_SIM", "mode=fast", 1);
        setenv("TX390_TRACE", trace.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

bool killed_by_sigkill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int after_export(const std::string& child, const std::string& trace) {
    int out[2];
    if (pipe(out) != 0) return 2;
    const pid_t pid = start_traced({child}, trace, out[1]);
    close(out[1]);
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) said += c;
    if (!killed_by_sigkill(pid) || said != "returned\n") {
        std::fprintf(stderr, "the child did not return and wait to be killed (said \"%s\")\n",
                     said.c_str());
        return 1;
    }
    std::ifstream in(trace);
    const std::regex access("(in|out) (data|command|config|digital) [0-9]+(\\*[0-9]+)?");
    std::vector<std::string> story;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        if (!line.empty() && line[0] == '#') {
            // The rest of the file's mapped window is one comment of blanks (too long for a
            // regular expression).
            if (line.find_first_not_of(' ', 1) != std::string::npos) story.push_back(line);
            continue;
        }
        if (!std::regex_match(line, access)) {
            std::fprintf(stderr, "line %d is not a trace line: [%s]\n", lines, line.c_str());
            return 1;
        }
        story.push_back(line);
    }
    const std::vector<std::string> expected = {
        "# call set_DOUT(5)", "out digital 5", "# return set_DOUT",
        "# call set_DOUT(5)", "out digital 5", "# return set_DOUT",
    };
    if (story.size() < expected.size() ||
        !std::equal(expected.begin(), expected.end(), story.end() - expected.size())) {
        std::fprintf(stderr, "the trace does not end with the two calls; its last lines:\n");
        for (std::size_t i = story.size() > 8 ? story.size() - 8 : 0; i < story.size(); ++i)
            std::fprintf(stderr, "  [%s]\n", story[i].c_str());
        return 1;
    }
    std::printf("the trace of the killed program ends with [%s] (%d lines)\n", story.back().c_str(),
                lines);
    std::remove(trace.c_str());
    return 0;
}

// The number of the last call that the loop child stored as returned; 0 before the first.
long long returned_calls(const std::string& counter) {
    std::ifstream in(counter, std::ios::binary);
    long long n = 0;
    return in.read(reinterpret_cast<char*>(&n), sizeof n) ? n : 0;
}

// What the trial must show: the decoder reads the trace, and the trace holds the return line of
// each call that had returned (and of at most one more, returned but not yet counted).
bool trial_holds(const std::string& trace, long long returned, std::string& why) {
    std::ifstream in(trace);
    std::ostringstream report;
    const tracedecode::Outcome o = tracedecode::decode(in, report, tracedecode::Options{});
    if (!o.input_ok) {
        why = "the decoder cannot read the trace: " + o.input_error;
        return false;
    }
    long long returns = 0;
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with(": # return set_DOUT")) ++returns;
    if (returns < returned || returns > returned + 1) {
        why = std::to_string(returned) + " calls had returned, the trace has " +
              std::to_string(returns) + " return lines";
        return false;
    }
    return true;
}

int any_moment(const std::string& child, const std::string& trace) {
    // About 60 bytes of trace per call: the run fills three windows of a MiB.
    const std::string calls = "60000";
    const std::string counter = trace + ".returned";
    // A run to its end first: the kills fall anywhere in as long a time.
    std::remove(trace.c_str());
    const auto begin = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(start_traced({child, calls}, trace, -1), &status, 0);
    const auto run = std::chrono::steady_clock::now() - begin;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the loop child failed (status %d)\n", status);
        return 1;
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(run).count());
    int failed = 0;
    constexpr int kTrials = 100;
    for (int trial = 1; trial <= kTrials; ++trial) {
        std::remove(trace.c_str());
        std::remove(counter.c_str());
        const long long at = moment(random);
        const pid_t pid = start_traced({child, calls, counter}, trace, -1);
        std::this_thread::sleep_for(std::chrono::microseconds(at));
        killed_by_sigkill(pid);  // or it had ended: a closed trace must hold, too
        const long long returned = returned_calls(counter);
        std::string why;
        if (!trial_holds(trace, returned, why)) {
            ++failed;
            // Kept for a look.
            const std::string kept = trace + ".trial" + std::to_string(trial);
            std::rename(trace.c_str(), kept.c_str());
            std::fprintf(stderr, "trial %d, killed after %lld us: %s (kept as %s)\n", trial, at,
                         why.c_str(), kept.c_str());
        }
    }
    std::remove(trace.c_str());
    std::remove(counter.c_str());
    std::printf(
        "%d of %d kills left a trace that does not hold (the run took %lld us)\n", failed, kTrials,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(run).count()));
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "after_export") return after_export(argv[2], argv[3]);
    if (mode == "any_moment") return any_moment(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s after_export|any_moment <child> <trace>\n", argv[0]);
    return 2;
}
