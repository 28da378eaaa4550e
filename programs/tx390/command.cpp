/*
 * Runs one command line on the board and turns the result into an Outcome that says whether it
 * failed and why. The first word decides the path: the two vector moves are parsed and sent here,
 * unit commands go to run_unit_command, and what remains goes to the library through board.run.
 * Vector moves and library lines pass the limits check first, then the warning about axes unable
 * to move, and only then are sent. The argument order of a vector move depends on the board's
 * generation, so the help tables, the argument count and both conversions must agree on the form.
 */
#include "command.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "session.h"
#include "stage.h"
#include "tx390/axdrv_ext.h"
#include "tx390/errors.hpp"
#include "tx390/generations.hpp"
#include "tx390/stage_axis.hpp"
#include "tx390/strict_line.hpp"
#include "tx390/text_line.hpp"

namespace tx390cli {
namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits "VectorA 1 2 30000 40000 5000 1000" (blanks or commas) into its name and numbers;
// false when a word is not a whole 32-bit integer.
bool split_numbers(const std::string& rest, std::vector<int32_t>& numbers) {
    size_t i = 0;
    while (i < rest.size()) {
        // A run of blanks and commas counts as one separator, so "1, 2" and "1,,2" both give two
        // numbers.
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
        // Parsing in 64 bits lets the range test catch values such as 3000000000, while errno
        // catches those too long even for that. Trailing characters, as in "12x", are refused too.
        // Numbers before the bad word stay in the vector, so a caller must drop it on false.
        if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        numbers.push_back(static_cast<int32_t>(v));
        i = j;
    }
    return true;
}

// In each of the three tables the absolute move comes first and the relative one second;
// run_vector picks by that index.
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

using tx390::VectorForm;

// The form of the vector-move exports of the board's generation.
VectorForm vector_form(const Board& board) {
    // Needs a generation that has facts, since the pointer is used directly.
    return tx390::generation_facts(board.driver().letter())->vector_form;
}

// The axes a vector move sets moving, with the velocity and acceleration it gives them: the forms
// without an acceleration leave it to the axes' settings; axes 1 and 2 take the velocity first.
Move vector_move(VectorForm form, const std::vector<int32_t>& n) {
    // Expects the argument count to have been checked already. With acceleration, 1 2 30000 40000
    // 5000 1000 gives axes 1 and 2, velocity 5000 and acceleration 1000; in the velocity-first
    // form, 5000 30000 40000 gives the same axes and velocity.
    const bool axes_12 = form == VectorForm::axes_12_velocity_first;
    Move move;
    move.axes = axes_12 ? std::vector<int>{1, 2} : std::vector<int>{n[0], n[1]};
    move.velocity = axes_12 ? n[0] : n[4];
    if (form == VectorForm::with_acceleration) move.acceleration = n[5];
    return move;
}

// The arguments of the generation's export as the API's move.
tx390::VectorMove api_vector(VectorForm form, const std::vector<int32_t>& n) {
    // Must read the numbers in the same order as vector_move, or the warning would describe
    // another move than the one sent.
    if (form == VectorForm::axes_12_velocity_first)
        return {.axis1 = 1,
                .axis2 = 2,
                .value1 = n[1],
                .value2 = n[2],
                .velocity = n[0],
                .acceleration = {}};
    tx390::VectorMove move{.axis1 = n[0],
                           .axis2 = n[1],
                           .value1 = n[2],
                           .value2 = n[3],
                           .velocity = n[4],
                           .acceleration = {}};
    if (form == VectorForm::with_acceleration) move.acceleration = n[5];
    return move;
}

Outcome run_vector(const Board& board, bool absolute, const std::string& arguments,
                   const Warn& warn) {
    const VectorForm form = vector_form(board);
    size_t count = 0;
    const OwnCommand& command = own_commands(board.driver().letter(), count)[absolute ? 0 : 1];
    std::vector<int32_t> n;
    // These counts match the argument names in the tables: six, five or three.
    const size_t wanted = form == VectorForm::with_acceleration ? 6
                          : form == VectorForm::velocity_only   ? 5
                                                                : 3;
    if (!split_numbers(arguments, n) || n.size() != wanted)
        return failure(std::string(command.name) + " takes " + command.arguments);
    const tx390::VectorMove move = api_vector(form, n);
    // The limits come before the warning, so a refused move warns about nothing and sends nothing.
    if (const std::string refused = tx390::limits_refusal(board, move, absolute); !refused.empty())
        return failure("not sent: " + refused);
    warn_if_unable_to_move(board, vector_move(form, n), warn);
    try {
        absolute ? board.vector_to(move) : board.vector_by(move);
    } catch (const tx390::Error& error) {
        // An error thrown by the library becomes a failed Outcome with the text of its status
        // code; other exceptions pass through.
        return failure(tx390::describe_error_status(error.code().value()));
    }
    return Outcome{};
}

// Says what the stop after a canceled wait did: "axis 1 stopped (1ST)".
std::string stop_after_wait(const tx390::Reply& reply) {
    // The stop line must not be empty, as its first character is the axis number, with 0 standing
    // for every axis; run_command checks that before calling.
    const std::string& stop = reply.stop_line;
    const std::string what =
        stop[0] == '0' ? std::string("every axis") : "axis " + stop.substr(0, 1);
    if (!reply.stop_failure.empty())
        return "stopping " + what + " failed (" + stop + ": " + reply.stop_failure + ")";
    return what + " stopped (" + stop + ")";
}

}  // namespace

const OwnCommand* own_commands(char generation, size_t& count) {
    count = 2;
    const tx390::GenerationFacts* facts = tx390::generation_facts(generation);
    // A generation without facts gets the velocity-first tables, so the lookup gives a usable
    // result for any letter. The tables are static, so the returned pointer stays valid.
    switch (facts != nullptr ? facts->vector_form : VectorForm::axes_12_velocity_first) {
        case VectorForm::with_acceleration:
            return kVectorC;
        case VectorForm::velocity_only:
            return kVectorB;
        case VectorForm::axes_12_velocity_first:
            break;
    }
    return kVectorA;
}

Outcome failure(std::string why) {
    Outcome out;
    out.failed = true;
    out.why = std::move(why);
    return out;
}

std::string error_status_text(int code) {
    return std::to_string(code) + " (" + axdrv_error_text(code) + ")";
}

std::string strip_comment(const std::string& line) {
    // The first # ends the command wherever it stands; without one, find gives npos and the whole
    // line is kept. "  VectorR 1 2 # back" becomes "VectorR 1 2", and a line of only blanks or
    // comment becomes empty.
    std::string s = line.substr(0, line.find('#'));
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

RunOptions run_options(const Options& options, const std::string& where) {
    RunOptions run;
    run.raw = options.raw;
    run.timeout_ms = options.timeout_ms;
    // The callback holds its own copy of where, because it is used after this function has
    // returned.
    run.warn = [where](const std::string& warning) {
        std::fprintf(stderr, "tx390: %s: %s\n", where.c_str(), warning.c_str());
        std::fflush(stderr);
    };
    return run;
}

Outcome run_command(const Board& board, const std::string& line, const RunOptions& run) {
    // tx390's own commands are words longer than any mnemonic, so translate would never find
    // them: they cannot hide a command of the library's language. They do not wait.
    size_t space = line.find_first_of(" \t,");
    std::string first = lower(line.substr(0, space));
    std::string rest = space == std::string::npos ? "" : line.substr(space);
    if (first == "vectora" || first == "vectorr")
        return run_vector(board, first == "vectora", rest, run.warn);
    // An empty optional means the word is no unit command and the line goes on to the library.
    if (std::optional<Outcome> out = run_unit_command(board, first, rest, run.warn)) return *out;

    // A line the strictness refuses sends nothing, warnings included.
    if (run.raw || tx390::why_not_as_typed(line).empty()) {
        // Checked only for lines that will really be sent: raw ones, or those the strict reading
        // accepts. Other lines go straight to board.run, whose refusal is reported below.
        if (const std::string refused = tx390::limits_refusal(board, line); !refused.empty())
            return failure("not sent: " + refused);
        warn_if_unable_to_move(board, {tx390::axes_moved_by(line), {}, {}}, run.warn);
    }
    tx390::Limits limits;
    // A negative timeout means none was given and leaves the library's default in place.
    if (run.timeout_ms >= 0) limits.timeout = std::chrono::milliseconds(run.timeout_ms);
    const tx390::Reply reply = board.run(line, limits, run.raw);
    Outcome out;
    out.report = reply.report;
    out.failed = reply.failed();
    // A refusal returns early, since nothing was sent and there is no wait or stop to report.
    if (!reply.refused.empty()) {
        out.why = "not sent: " + reply.refused + "; --raw sends the line as typed";
        return out;
    }
    out.why = reply.failure();
    // The timeout is put before the library's reason and the stop after it, giving "timed out
    // after 500 ms: ...; axis 1 stopped (1ST)".
    if (reply.ended == tx390::WaitResult::timed_out)
        out.why = "timed out after " + std::to_string(run.timeout_ms) + " ms: " + out.why;
    if (!reply.stop_line.empty()) out.why += "; " + stop_after_wait(reply);
    return out;
}

}  // namespace tx390cli
