#include "move_check.h"

#include <cerrno>
#include <cstdlib>

#include "command.h"
#include "session.h"

namespace tx390cli {
namespace {

// An axis's setting through its query ("1TY" reports "1TY:80000"); none when the query failed.
std::optional<long> read_setting(const Driver& driver, int axis, const char* query) {
    const Outcome read = run_text(driver, std::to_string(axis) + query);
    const size_t colon = read.report.rfind(':');
    if (read.failed || colon == std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(read.report.c_str() + colon + 1, &end, 10);
    if (errno != 0 || end == read.report.c_str() + colon + 1) return std::nullopt;
    return value;
}

bool is_zero(const Driver& driver, int axis, std::optional<int32_t> given, const char* query) {
    if (given) return *given == 0;
    const std::optional<long> read = read_setting(driver, axis, query);
    return read && *read == 0;
}

}  // namespace

void warn_if_unable_to_move(const Driver& driver, const Move& move, const Warn& warn) {
    if (!warn || move.axes.empty()) return;
    // An axis the library does not drive gets no move: it refuses the command.
    const int driven = driven_axes(driver);
    for (int axis : move.axes) {
        if (axis < 1 || axis > driven) continue;
        const bool no_velocity = is_zero(driver, axis, move.velocity, "TY");
        const bool no_acceleration = is_zero(driver, axis, move.acceleration, "TL");
        if (!no_velocity && !no_acceleration) continue;
        const char* zero = no_velocity && no_acceleration ? "velocity 0 and acceleration 0"
                           : no_velocity                  ? "velocity 0"
                                                          : "acceleration 0";
        warn("warning: axis " + std::to_string(axis) + " has " + zero +
             ", so the move cannot reach its target");
    }
}

}  // namespace tx390cli
