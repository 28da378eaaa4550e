#include "move_check.h"

#include <stdexcept>

namespace tx390cli {
namespace {

using tx390::Axis;

// Whether the axis's setting is 0: the move's own value, else the axis's (TY, TL). A setting
// that cannot be read gets no warning: the command's own failure will tell.
bool is_zero(const Axis& axis, std::optional<int32_t> given, int32_t (Axis::*read)() const) {
    if (given) return *given == 0;
    try {
        return (axis.*read)() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void warn_if_unable_to_move(const tx390::Board& board, const Move& move, const Warn& warn) {
    if (!warn || move.axes.empty()) return;
    // An axis the library does not drive gets no move: it refuses the command.
    const int driven = board.driven_axes();
    for (int axis : move.axes) {
        if (axis < 1 || axis > driven) continue;
        const Axis a = board.axis(axis);
        const bool no_velocity = is_zero(a, move.velocity, &Axis::velocity_setting);
        const bool no_acceleration = is_zero(a, move.acceleration, &Axis::acceleration_setting);
        if (!no_velocity && !no_acceleration) continue;
        const char* zero = no_velocity && no_acceleration ? "velocity 0 and acceleration 0"
                           : no_velocity                  ? "velocity 0"
                                                          : "acceleration 0";
        warn("warning: axis " + std::to_string(axis) + " has " + zero +
             ", so the move cannot reach its target");
    }
}

}  // namespace tx390cli
