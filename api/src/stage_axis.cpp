#include "tx390/stage_axis.hpp"

#include <stdexcept>

#include "environment.h"
#include "tx390/text_line.hpp"

namespace tx390 {
namespace {

constexpr uint16_t kLoadBase = 528;

Bus bus_of(BoardProfile::Bus bus) {
    switch (bus) {
        case BoardProfile::Bus::sim:
            return Bus::simulated;
        case BoardProfile::Bus::none:
            return Bus::absent;
        case BoardProfile::Bus::hw:
            break;
    }
    return Bus::hardware;
}

// The profile's board where the options leave it open: options given by the program win, and
// for the bus TX390_BUS too, so that a session set to the simulated board stays on it whatever
// bus a stage's file names.
BoardOptions with_profile_board(const Profile& profile, BoardOptions options) {
    if (!options.bus && environment("TX390_BUS").empty()) options.bus = bus_of(profile.board.bus);
    // The library sets 528 itself when it loads; another base needs Set_BaseAddress.
    if (!options.base && profile.board.base != kLoadBase) options.base = profile.board.base;
    return options;
}

Generation generation_of_profile(const Profile& profile) {
    const std::optional<Generation> generation = generation_of(profile.board.generation);
    if (!generation)
        throw std::invalid_argument(std::string("tx390: the profile's generation '") +
                                    profile.board.generation + "' is none of c, b, a");
    return *generation;
}

// The target a line moves an axis to, counts: GH goes to 0; none for a line that is no move.
std::optional<int64_t> target_of(const Board& board, const SplitLine& split, int axis) {
    if (split.mnemonic == "GH") return 0;
    if (split.mnemonic == "MA") return *split.value;
    if (split.mnemonic == "MR") return int64_t{board.axis(axis).target()} + *split.value;
    return std::nullopt;
}

// Each axis of the line the profile names: the line's axis, or every axis for 0 or none.
std::vector<const AxisProfile*> addressed(const Profile& profile, int axis) {
    std::vector<const AxisProfile*> axes;
    for (const AxisProfile& a : profile.axes)
        if (axis <= 0 || a.number == axis) axes.push_back(&a);
    return axes;
}

}  // namespace

Board::Board(const Profile& profile, const BoardOptions& options)
    : Board(generation_of_profile(profile), with_profile_board(profile, options)) {
    profile_ = std::make_shared<const Profile>(profile);
}

StageAxis Board::axis(std::string_view name) const {
    if (!profile_)
        throw std::invalid_argument("tx390: Board::axis(\"" + std::string(name) +
                                    "\") needs a board made from a profile");
    const AxisProfile& profile = profile_->axis(name);
    return StageAxis(axis(profile.number), profile);
}

void StageAxis::check_unit(std::optional<std::string_view> unit) const {
    if (unit) profile_.check_unit(*unit);
}

void StageAxis::move_to(double position, std::optional<std::string_view> unit) const {
    check_unit(unit);
    profile_.check_target(position);
    axis_.move_to(profile_.to_counts(position));
}

void StageAxis::move_by(double distance, std::optional<std::string_view> unit) const {
    check_unit(unit);
    const int32_t counts = profile_.to_counts(distance);
    profile_.check_target(target() + distance);
    axis_.move_by(counts);
}

void StageAxis::set_velocity(double velocity, std::optional<std::string_view> unit) const {
    check_unit(unit);
    axis_.set_velocity(profile_.velocity_to_counts(velocity));
}

void StageAxis::set_acceleration(double acceleration, std::optional<std::string_view> unit) const {
    check_unit(unit);
    axis_.set_acceleration(profile_.acceleration_to_chip(acceleration));
}

double StageAxis::position() const {
    return profile_.to_units(axis_.position());
}

double StageAxis::target() const {
    return profile_.to_units(axis_.target());
}

std::string limits_refusal(const Board& board, const std::string& line) {
    const Profile* profile = board.profile();
    const SplitLine split = split_line(line);
    const bool velocity = split.mnemonic == "SV";
    // A value no 32-bit number holds is the library's to refuse.
    if (profile == nullptr || !split.value) return "";
    try {
        for (const AxisProfile* axis : addressed(*profile, split.axis)) {
            if (velocity) {
                axis->check_velocity_counts(*split.value);
            } else if (const std::optional<int64_t> target =
                           target_of(board, split, axis->number)) {
                axis->check_target_counts(*target);
            }
        }
    } catch (const LimitError& refused) {
        return refused.what();
    }
    return "";
}

std::string limits_refusal(const Board& board, const VectorMove& move, bool absolute) {
    const Profile* profile = board.profile();
    if (profile == nullptr) return "";
    try {
        for (const auto& [number, value] :
             {std::pair{move.axis1, move.value1}, std::pair{move.axis2, move.value2}}) {
            const AxisProfile* axis = profile->find(number);
            if (axis == nullptr) continue;
            const int64_t from = absolute ? 0 : board.axis(number).target();
            axis->check_target_counts(from + value);
        }
    } catch (const LimitError& refused) {
        return refused.what();
    }
    return "";
}

}  // namespace tx390
