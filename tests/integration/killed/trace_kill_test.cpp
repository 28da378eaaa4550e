// A traced program killed with SIGKILL right after an export returned: the trace holds that
// export's last access and its return line, and nothing but trace lines. The child writes its
// digital output byte 5 twice, by two calls, so the trace must end with the story of both, each
// access under its own call (a run never reaches across a call line).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <child> <trace>\n", argv[0]);
        return 2;
    }
    const std::string trace = argv[2];
    std::remove(trace.c_str());
    int out[2];
    if (pipe(out) != 0) return 2;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("TX390_BUS", "sim", 1);
        setenv("TX390_SIM", "mode=fast", 1);
        setenv("TX390_TRACE", trace.c_str(), 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) said += c;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (said != "returned\n" || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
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
