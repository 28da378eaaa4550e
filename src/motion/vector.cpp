// The straight-line move of two axes: the path length, each axis's share of the path velocity and
// acceleration, the velocity and acceleration settings through execute, and the loading of both
// targets, started together by one closing command.
//
// The axis arguments are not checked against each other or against InstalledAxes: the sequence
// runs as it stands whatever they are. Two equal axes get both settings (the second ones stay)
// and both loads, so the axis ends up aiming at the first axis's target, loaded last. An axis
// that is not installed is refused by axis_select (the commands go to the axis the chip still has
// selected) and by execute (its settings are skipped); axis 0 or 255 means every installed axis
// to execute, so the settings then go to all of them. Nothing of this can overrun or crash.
#include "motion/vector.h"

#include <cmath>
#include <limits>

#include "base/state.h"
#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/executor.h"
#include "command/report.h"
#include "port/ports.h"
#include "port/protocol.h"

namespace tx390 {

namespace {

// Sets velocity (and acceleration) of both axes to their shares, loads both targets and starts
// them with one closing command. d1 and d2 are not both 0.
// A vector move runs whole or not at all: an axis the board lacks, or one the chip could not
// select (checked as the move goes), stops it before a share or a target meant for one axis
// could reach another.
bool both_installed(uint8_t axis1, uint8_t axis2) {
    const uint8_t installed = state().InstalledAxes;
    const auto installed_axis = [&](uint8_t a) { return a >= 1 && a <= installed; };
    if (installed_axis(axis1) && installed_axis(axis2)) return true;
    set_error(AXDRV_ERR_AXIS_NOT_INSTALLED);
    return false;
}

void share_and_start(const VectorStyle& style, uint8_t axis1, uint8_t axis2, int32_t d1, int32_t d2,
                     int32_t target1, int32_t target2, int32_t velocity, int32_t acceleration) {
    const long double length = path_length(style, d1, d2);
    WorkReport work;  // the settings' reports are not looked at
    auto set = [&](uint8_t axis, const CommandEntry& row, int32_t share) {
        execute_into(axis, row, share, work.text, sizeof work.text);
    };
    set(axis1, row::SV, vector_share(style, velocity, d1, length));
    if (style.sets_acceleration) set(axis1, row::SA, vector_share(style, acceleration, d1, length));
    set(axis2, row::SV, vector_share(style, velocity, d2, length));
    if (style.sets_acceleration) set(axis2, row::SA, vector_share(style, acceleration, d2, length));

    // axis2 is still selected by the last setting.
    load_axis(target2);
    select_axis(axis1);
    load_axis(target1);
    set_qmc(kUpdateAxes, style.closing_mask);
}

}  // namespace

void load_axis(int32_t target) {
    set_qmc(kTarget, target);
    set_qmc(kClear, 0);
}

long double path_length(const VectorStyle& style, int32_t d1, int32_t d2) {
    if (style.extended) {
        const auto x = static_cast<long double>(d1);
        const auto y = static_cast<long double>(d2);
        return std::sqrt(x * x + y * y);
    }
    const auto x = static_cast<double>(d1);
    const auto y = static_cast<double>(d2);
    return std::sqrt(x * x + y * y);
}

int32_t vector_share(const VectorStyle& style, int32_t x, int32_t d, long double length) {
    // An axis that does not move gets nothing; this also keeps 0/0 out when both distances are 0.
    if (d == 0) return 0;
    long double share = 0;
    if (style.extended) {
        share = static_cast<long double>(x) / length * static_cast<long double>(d);
    } else {
        share = static_cast<double>(x) / static_cast<double>(length) * static_cast<double>(d);
    }
    share = round_half_even(share);
    if (style.absolute_shares) share = std::fabs(share);
    constexpr long double kMax = std::numeric_limits<int32_t>::max();
    if (share > kMax) share = kMax;
    if (share < -kMax) share = -kMax;
    return static_cast<int32_t>(share);
}

void vector_absolute(const VectorStyle& style, uint8_t axis1, uint8_t axis2, int32_t position1,
                     int32_t position2, int32_t velocity, int32_t acceleration) {
    if (!both_installed(axis1, axis2) || !select_if_needed(axis1)) return;
    const int32_t d1 = wrapping_sub(position1, get_qmc(kReadTarget));
    if (!select_axis(axis2)) return;
    const int32_t d2 = wrapping_sub(position2, get_qmc(kReadTarget));
    if (d1 == 0 && d2 == 0) return;
    share_and_start(style, axis1, axis2, d1, d2, position1, position2, velocity, acceleration);
}

void vector_relative(const VectorStyle& style, uint8_t axis1, uint8_t axis2, int32_t distance1,
                     int32_t distance2, int32_t velocity, int32_t acceleration) {
    const bool standing = distance1 == 0 && distance2 == 0;
    if (style.zero_test_first && standing) return;
    if (!both_installed(axis1, axis2) || !select_if_needed(axis1)) return;
    const int32_t target1 = wrapping_add(get_qmc(kReadTarget), distance1);
    if (!select_axis(axis2)) return;
    const int32_t target2 = wrapping_add(get_qmc(kReadTarget), distance2);
    if (standing) return;
    share_and_start(style, axis1, axis2, distance1, distance2, target1, target2, velocity,
                    acceleration);
}

}  // namespace tx390
