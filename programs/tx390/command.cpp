#include "command.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "session.h"
#include "strict_line.h"
#include "text_line.h"
#include "tx390/axdrv_ext.h"
#include "watchdog.h"

namespace tx390cli {
namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits "VectorA 1 2 30000 40000 5000 1000" (blanks or commas) into its name and numbers;
// false when a word is not a whole 32-bit integer.
bool split_numbers(const std::string& rest, std::vector<int32_t>& numbers) {
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() &&
               (std::isspace(static_cast<unsigned char>(rest[i])) || rest[i] == ','))
            ++i;
        if (i == rest.size()) break;
        size_t j = i;
        while (j < rest.size() && !std::isspace(static_cast<unsigned char>(rest[j])) &&
               rest[j] != ',')
            ++j;
        std::string word = rest.substr(i, j - i);
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(word.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        numbers.push_back(static_cast<int32_t>(v));
        i = j;
    }
    return true;
}

const OwnCommand kVectorC[] = {
    {"VectorA", "axis1 axis2 position1 position2 velocity acceleration",
     "straight-line move of two axes to absolute positions (velocity in counts/s along the path)"},
    {"VectorR", "axis1 axis2 distance1 distance2 velocity acceleration",
     "straight-line move of two axes by distances (velocity in counts/s along the path)"},
};
const OwnCommand kVectorB[] = {
    {"VectorA", "axis1 axis2 position1 position2 velocity",
     "straight-line move of two axes to absolute positions (velocity in counts/s along the path)"},
    {"VectorR", "axis1 axis2 distance1 distance2 velocity",
     "straight-line move of two axes by distances (velocity in counts/s along the path)"},
};
const OwnCommand kVectorA[] = {
    {"VectorA", "velocity position1 position2",
     "straight-line move of axes 1 and 2 to absolute positions (velocity in counts/s along the "
     "path)"},
    {"VectorR", "velocity distance1 distance2",
     "straight-line move of axes 1 and 2 by distances (velocity in counts/s along the path)"},
};

// The axes a vector move sets moving, with the velocity and acceleration it gives them: axdrv_b's
// and axdrv_a's leave the acceleration to the axes' settings; axdrv_a's moves axes 1 and 2.
Move vector_move(char generation, const std::vector<int32_t>& n) {
    Move move;
    move.axes = generation == 'a' ? std::vector<int>{1, 2} : std::vector<int>{n[0], n[1]};
    move.velocity = generation == 'a' ? n[0] : n[4];
    if (generation == 'c') move.acceleration = n[5];
    return move;
}

Outcome run_vector(const Driver& driver, bool absolute, const std::string& arguments,
                   const Warn& warn) {
    Outcome out;
    size_t count = 0;
    const OwnCommand& command = own_commands(driver.generation(), count)[absolute ? 0 : 1];
    std::vector<int32_t> n;
    size_t wanted = driver.generation() == 'c' ? 6 : driver.generation() == 'b' ? 5 : 3;
    if (!split_numbers(arguments, n) || n.size() != wanted) {
        out.failed = true;
        out.why = std::string(command.name) + " takes " + command.arguments;
        return out;
    }
    warn_if_unable_to_move(driver, vector_move(driver.generation(), n), warn);
    const Exports& x = driver.x();
    switch (driver.generation()) {
        case 'c':
            (absolute ? x.vector_c : x.vector_r_c)(n[0], n[1], n[2], n[3], n[4], n[5]);
            break;
        case 'b':
            (absolute ? x.vector_b : x.vector_r_b)(n[0], n[1], n[2], n[3], n[4]);
            break;
        default:
            (absolute ? x.vector_a : x.vector_r_a)(n[0], n[1], n[2]);
            break;
    }
    int code = driver.error_status();
    if (code != 0) {
        out.failed = true;
        out.why = describe_error_status(code);
    }
    return out;
}

// Reports of a wait and of an edge search that the cancel request ended.
const char kWaitCanceled[] = "Wait canceled";
const char kSearchCanceled[] = "Find Edge canceled";

// Stops what a canceled wait on the line waited for, and says so: "axis 1 stopped (1ST)".
std::string stop_after_wait(const Driver& driver, const std::string& line) {
    const std::string stop = stop_command_after_wait(line);
    const Outcome stopped = run_text(driver, stop);
    const std::string what =
        stop[0] == '0' ? std::string("every axis") : "axis " + stop.substr(0, 1);
    if (stopped.failed) return "stopping " + what + " failed (" + stop + ": " + stopped.why + ")";
    return what + " stopped (" + stop + ")";
}

}  // namespace

const OwnCommand* own_commands(char generation, size_t& count) {
    count = 2;
    return generation == 'c' ? kVectorC : generation == 'b' ? kVectorB : kVectorA;
}

bool is_error_report(const std::string& report) {
    return axdrv_report_is_error(report.c_str()) != 0;
}

std::string error_status_text(int code) {
    return std::to_string(code) + " (" + axdrv_error_text(code) + ")";
}

std::string describe_error_status(int code) {
    return "error status " + std::to_string(code) + ": " + axdrv_error_text(code);
}

std::string strip_comment(const std::string& line) {
    std::string s = line.substr(0, line.find('#'));
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

Outcome run_text(const Driver& driver, const std::string& line) {
    Outcome out;
    // translate writes at most 129 bytes; room for any report of execute besides.
    char report[256] = {};
    driver.x().translate(line.c_str(), report);
    report[sizeof report - 1] = '\0';
    out.report = report;
    int code = driver.error_status();
    if (is_error_report(out.report)) {
        out.failed = true;
        out.why = out.report;
        if (code != 0) out.why += "; " + describe_error_status(code);
    } else if (code != 0) {
        out.failed = true;
        out.why = describe_error_status(code);
    }
    return out;
}

RunOptions run_options(const Options& options, const std::string& where) {
    RunOptions run;
    run.raw = options.raw;
    run.timeout_ms = options.timeout_ms;
    run.warn = [where](const std::string& warning) {
        std::fprintf(stderr, "tx390: %s: %s\n", where.c_str(), warning.c_str());
        std::fflush(stderr);
    };
    return run;
}

Outcome run_command(const Driver& driver, const std::string& line, const RunOptions& run) {
    // tx390's own commands are words longer than any mnemonic, so translate would never find
    // them: they cannot hide a command of the library's language. They do not wait.
    size_t space = line.find_first_of(" \t,");
    std::string first = lower(line.substr(0, space));
    std::string rest = space == std::string::npos ? "" : line.substr(space);
    if (first == "vectora" || first == "vectorr")
        return run_vector(driver, first == "vectora", rest, run.warn);

    if (!run.raw) {
        const std::string why = why_not_as_typed(line);
        if (!why.empty()) {
            Outcome refused;
            refused.failed = true;
            refused.why = "not sent: " + why + "; --raw sends the line as typed";
            return refused;
        }
    }
    warn_if_unable_to_move(driver, {axes_moved_by(line), {}, {}}, run.warn);
    Watchdog watchdog(driver, run.timeout_ms);
    Outcome out = run_text(driver, line);
    const bool expired = watchdog.stop();
    if (expired && (out.report == kWaitCanceled || out.report == kSearchCanceled))
        out.why = "timed out after " + std::to_string(run.timeout_ms) + " ms: " + out.why;
    // The edge search stops its axis itself; a wait leaves the axes moving.
    if (out.report == kWaitCanceled) out.why += "; " + stop_after_wait(driver, line);
    return out;
}

}  // namespace tx390cli
