// tx390 cmd and tx390 shell: text commands, one report a line.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "interrupt.h"
#include "line_reader.h"
#include "output.h"
#include "session.h"
#include "stage.h"
#include "terminal.h"
#include "tx390/axdrv_commands.h"
#include "tx390/axdrv_ext.h"
#include "tx390/strict_line.hpp"

namespace tx390cli {
namespace {

// Runs one command: its report on stdout, or what failed on stderr (with where, for a script).
// Returns whether it succeeded.
bool run_and_print(const Board& board, const Options& options, const std::string& text,
                   const std::string& where) {
    // Declared outside the block so that the result outlives the scope, which covers the command
    // alone and has ended before anything is printed.
    Outcome outcome;
    {
        interrupt::CommandScope scope;
        outcome = run_command(board, text, run_options(options, where + text));
    }
    if (!outcome.failed) {
        std::printf("%s\n", outcome.report.c_str());
        // Flushed after each command, so that a program reading through a pipe gets the report
        // before the next command starts. A failed write does not make the command fail:
        // standard_output() keeps the error for unless_output_failed at the end.
        standard_output().flush();
        return true;
    }
    // A report printed before a failure that the error status tells.
    if (axdrv_report_is_error(outcome.report.c_str()) == 0 && !outcome.report.empty())
        std::printf("%s\n", outcome.report.c_str());
    // Stdout goes out before the line on stderr, so that the two stay in order where both reach
    // the same terminal or log.
    standard_output().flush();
    std::fprintf(stderr, "tx390: %s%s: %s\n", where.c_str(), printable(text).c_str(),
                 outcome.why.c_str());
    std::fflush(stderr);
    return false;
}

// A line that was dropped for its length, told as a failed command is.
void report_too_long(const std::string& where) {
    // Earlier reports go out first, to keep their place before this line.
    std::fflush(stdout);
    std::fprintf(stderr, "tx390: %sthe line is longer than %zu characters; it was not run\n",
                 where.c_str(), kMaxLineLength);
    std::fflush(stderr);
}

std::string upper(std::string s) {
    // toupper is undefined for a negative value other than EOF, which a plain char can hold for a
    // byte above 127; hence the cast.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// With a topic, prints that one table entry in full or says that there is none; without one,
// prints the whole list.
void print_help(const Board& board, const std::string& topic) {
    const int generation = board.driver().number();
    if (!topic.empty()) {
        // Only the typed word is raised to upper case, so "help sv" looks for SV; the table's
        // spelling is compared as it stands.
        std::string wanted = upper(topic);
        // The table's length is not known here: the index runs until axdrv_command_info returns
        // null.
        for (size_t i = 0;; ++i) {
            const AxdrvCommandInfo* info = axdrv_command_info(generation, i);
            if (info == nullptr) break;
            if (wanted != info->mnemonic) continue;
            std::printf("%s: %s\n  value: %s\n  axis: %s\n  report: %s\n", info->mnemonic,
                        info->meaning, *info->value != '\0' ? info->value : "none", info->axis,
                        info->report);
            return;
        }
        std::printf("no command %s in axdrv_%c's table\n", topic.c_str(), board.driver().letter());
        return;
    }
    std::printf(
        "Commands of axdrv_%c: [axis]MNEMONIC[value], e.g. 1SV80000 (axis 0 or none: "
        "every axis)\n",
        board.driver().letter());
    for (size_t i = 0;; ++i) {
        const AxdrvCommandInfo* info = axdrv_command_info(generation, i);
        if (info == nullptr) break;
        if (*info->value != '\0')
            std::printf("  %-4s %s [value: %s]\n", info->mnemonic, info->meaning, info->value);
        else
            std::printf("  %-4s %s\n", info->mnemonic, info->meaning);
    }
    size_t count = 0;
    const OwnCommand* own = own_commands(board.driver().letter(), count);
    std::printf("tx390's own commands:\n");
    for (size_t i = 0; i < count; ++i)
        std::printf("  %s %s\n      %s\n", own[i].name, own[i].arguments, own[i].meaning);
    // count is reused and now holds the length of this second list, so the loop over own must be
    // finished by here. These commands are listed with or without a profile, while
    // completion_words offers them only with one.
    const OwnCommand* units = unit_commands(count);
    std::printf("With a stage profile (--profile), in the axis's unit:\n");
    for (size_t i = 0; i < count; ++i)
        std::printf("  %s %s\n      %s\n", units[i].name, units[i].arguments, units[i].meaning);
    std::printf(
        "Moves (MA, MR, GH, VectorA, VectorR) and SV are checked against the profile's limits.\n"
        "  help [MNEMONIC]  this list, or one command in full\n"
        "  quit, exit       end the shell (so does the end of input)\n"
        "Ctrl-C cancels a running wait (and stops the axes it waited on) or edge search; a\n"
        "second one ends tx390.\n");
}

// Called once, before the shell's first prompt, so the words stay the same for the whole session.
std::vector<std::string> completion_words(const Board& board) {
    std::vector<std::string> words;
    for (size_t i = 0;; ++i) {
        const AxdrvCommandInfo* info = axdrv_command_info(board.driver().number(), i);
        if (info == nullptr) break;
        words.emplace_back(info->mnemonic);
    }
    size_t count = 0;
    const OwnCommand* own = own_commands(board.driver().letter(), count);
    for (size_t i = 0; i < count; ++i) words.emplace_back(own[i].name);
    if (board.profile() != nullptr) {
        const OwnCommand* units = unit_commands(count);
        for (size_t i = 0; i < count; ++i) words.emplace_back(units[i].name);
    }
    // The shell handles these itself, so neither the driver's table nor the command lists supply
    // them here.
    for (const char* word : {"help", "quit", "exit"}) words.emplace_back(word);
    return words;
}

}  // namespace

// Runs the texts in order. With three texts of which the second fails, the third is not run and
// the status is 1; with keep_going the third runs too, and the status is still 1, since a later
// success does not reset it.
int run_cmd(const Board& board, const Options& options) {
    int status = kExitOk;
    for (const auto& text : options.texts) {
        bool ok = run_and_print(board, options, text, "");
        // Asked before ok is looked at: an interrupt ends the run whether or not the command
        // failed, and keep_going does not hold it off.
        if (interrupt::take()) return unless_output_failed(kExitInterrupted);
        if (!ok) {
            status = kExitCommandFailed;
            if (!options.keep_going) break;
        }
    }
    return unless_output_failed(status);
}

// Serves a person at a terminal and a script on stdin with one loop. A script stops at its first
// failure unless keep_going is set, and its exit status tells of it; at a terminal errors are only
// shown.
int run_shell(const Board& board, const Options& options) {
    const bool interactive = is_terminal(stdin);
    LineReader reader(interactive && line_editing_available(), completion_words(board));
    const std::string prompt =
        interactive ? std::string("tx390[") + board.driver().letter() + "]> " : "";
    if (interactive)
        std::printf("tx390 shell on axdrv_%c: help lists the commands, quit ends.\n",
                    board.driver().letter());
    int status = kExitOk;
    bool end_of_input = false;
    std::string line;
    for (long number = 1;; ++number) {
        const LineStatus read = reader.read(prompt, line);
        if (read == LineStatus::End) {
            end_of_input = true;
            break;
        }
        std::string where = interactive ? "" : "line " + std::to_string(number) + ": ";
        bool ok = false;
        bool interrupted = false;
        // ok stays false here, so in a script an overlong line counts as a failed command.
        if (read == LineStatus::TooLong) {
            report_too_long(where);
        } else {
            std::string text = strip_comment(line);
            if (text.empty()) continue;
            // Done before the word is examined, so help and quit lines are remembered too, without
            // their comments.
            if (interactive) reader.remember(text);
            std::string word = text.substr(0, text.find_first_of(" \t"));
            std::string lowered = word;
            for (auto& c : lowered)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Leaves with the status so far: a script that failed earlier under keep_going still
            // ends with 1 after quit.
            if (lowered == "quit" || lowered == "exit") break;
            if (lowered == "help") {
                // The search starts just behind the word: for "help sv" it starts at index 4 and
                // finds the topic at 5. Nothing but blanks gives npos, and so the full list.
                size_t rest = text.find_first_not_of(" \t", word.size());
                print_help(board, rest == std::string::npos ? "" : text.substr(rest));
                standard_output().flush();
                continue;
            }
            ok = run_and_print(board, options, text, where);
            interrupted = interrupt::take();
        }
        if (interactive) continue;  // a person reads each error and goes on
        if (interrupted) return unless_output_failed(kExitInterrupted);
        if (!ok) {
            status = kExitCommandFailed;
            if (!options.keep_going) break;
        }
    }
    // For an interrupt that came outside a command, such as while a script's next line was being
    // read; the check in the loop follows commands only.
    if (!interactive && interrupt::take()) return unless_output_failed(kExitInterrupted);
    // Ctrl-D leaves the cursor behind the prompt.
    if (interactive && end_of_input) std::printf("\n");
    // At a terminal status is still kExitOk here, so only a failed output changes the result.
    return unless_output_failed(status);
}

}  // namespace tx390cli
