#include "tx390/stage_axis.hpp"

#include <stdexcept>

#include "environment.h"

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

}  // namespace tx390
