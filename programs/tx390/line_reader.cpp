#include "line_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "interrupt.h"

#ifdef TX390_HAVE_LIBEDIT
#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tx390cli {

#ifdef TX390_HAVE_LIBEDIT
namespace {

std::vector<std::string> g_words;
std::string g_line;
LineStatus g_status = LineStatus::End;
bool g_done = false;
// Characters the editor has been given since the line began or was last dropped, and whether
// the line being typed was dropped for its length.
std::size_t g_held = 0;
bool g_dropped = false;

void take_line(char* line) {
    g_done = true;
    g_status = line == nullptr ? LineStatus::End
               : g_dropped     ? LineStatus::TooLong
                               : LineStatus::Read;
    g_line = line != nullptr && !g_dropped ? line : "";
    g_dropped = false;
    std::free(line);
    // The next line gets a handler of its own; this keeps libedit from reading on meanwhile.
    rl_callback_handler_remove();
}

// Candidates for the word being completed: the words that begin with it, case-insensitively,
// after an axis digit that stays in front.
char* complete_word(const char* text, int state) {
    static size_t next;
    static std::string axis, stem;
    if (state == 0) {
        next = 0;
        std::string t = text;
        size_t digits = t.size() > 0 && t[0] >= '0' && t[0] <= '9' ? 1 : 0;
        axis = t.substr(0, digits);
        stem = t.substr(digits);
        for (auto& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (next < g_words.size()) {
        const std::string& word = g_words[next++];
        std::string upper = word;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.compare(0, stem.size(), stem) == 0) {
            std::string match = axis + word;
            return strdup(match.c_str());
        }
    }
    return nullptr;
}

// The editor's input, one byte at a time, counted so that a line longer than the bound can be
// dropped before the editor holds more of it.
int read_counted(FILE*) {
    unsigned char c;
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, &c, 1)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return EOF;
    g_held = c == '\r' || c == '\n' ? 0 : g_held + 1;
    return c;
}

char** complete(const char* text, int, int) {
    rl_attempted_completion_over = 1;  // no file names
    return rl_completion_matches(text, complete_word);
}

}  // namespace
#endif

bool line_editing_available() {
#ifdef TX390_HAVE_LIBEDIT
    return true;
#else
    return false;
#endif
}

LineReader::LineReader(bool edit, std::vector<std::string> words) : edit_(edit) {
#ifdef TX390_HAVE_LIBEDIT
    if (edit_) {
        g_words = std::move(words);
        // tx390's own SIGINT handler stays in charge; libedit's would signal the whole
        // process group.
        rl_catch_signals = 0;
        rl_readline_name = "tx390";
        rl_attempted_completion_function = complete;
        rl_getc_function = read_counted;
        rl_initialize();
        using_history();
        stifle_history(1000);
    }
#else
    (void)words;
    edit_ = false;
#endif
}

LineReader::~LineReader() = default;

void LineReader::remember(const std::string& line) {
#ifdef TX390_HAVE_LIBEDIT
    if (edit_ && !line.empty()) add_history(line.c_str());
#else
    (void)line;
#endif
}

LineStatus LineReader::read(const std::string& prompt, std::string& line) {
#ifdef TX390_HAVE_LIBEDIT
    if (edit_) {
        g_done = false;
        g_status = LineStatus::End;
        g_line.clear();
        rl_callback_handler_install(prompt.c_str(), take_line);
        while (!g_done) {
            pollfd input = {STDIN_FILENO, POLLIN, 0};
            int ready = poll(&input, 1, -1);
            if (ready < 0) {
                if (errno != EINTR) break;
                if (interrupt::take()) {
                    // As shells do: the typed line is dropped, a fresh prompt follows.
                    rl_replace_line("", 0);
                    rl_callback_handler_remove();
                    std::fputs("^C\n", stdout);
                    std::fflush(stdout);
                    rl_callback_handler_install(prompt.c_str(), take_line);
                }
                continue;
            }
            rl_callback_read_char();
            if (!g_done && g_held > kMaxLineLength) {
                // Emptied before it grows further; the rest of the line is read on, and its
                // end tells that it was not run.
                rl_callback_handler_remove();
                rl_callback_handler_install(prompt.c_str(), take_line);
                g_held = 0;
                g_dropped = true;
            }
        }
        if (!g_done) rl_callback_handler_remove();
        line = std::move(g_line);
        return g_status;
    }
#endif
    // Plain lines (a script, or no line editor): the prompt only for a person.
    if (!prompt.empty()) {
        std::fputs(prompt.c_str(), stdout);
        std::fflush(stdout);
    }
    const LineStatus status = read_bounded_line(stdin, kMaxLineLength, line);
    // A Ctrl-C at a plain prompt (Windows) ends the read without input: a fresh line. In a
    // script it ends the input, and the note stays for the shell to see.
    if (status == LineStatus::End && !prompt.empty() && interrupt::pending() && !std::feof(stdin)) {
        interrupt::take();
        std::clearerr(stdin);
        return LineStatus::Read;
    }
    return status;
}

}  // namespace tx390cli
