// The tuner: a step of one axis recorded at 1 kHz with its figures, the servo filter's gains
// read and set, and the gains written into the stage profile. Plain C++ on the C++ API (no
// HTTP, no JSON), so that the web console and the tests share it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "step_response.h"
#include "tx390/board.hpp"
#include "tx390/profile.hpp"

namespace tx390web {

// A gain of the servo filter the tuner sets: its profile key and its text commands.
struct TunedGain {
    std::string_view key;   // "gains.p", "registers.DL"
    std::string_view set;   // "DP"
    std::string_view read;  // "GP"
    std::string_view name;  // what the page calls it
};

// The filter's gains, in the order the page shows them: DP, DI, DD, then the integration
// limit DL and the filter registers SPE (41) and DF (43), which a profile can hold too. (The
// oldest chip's DV, register 42, has no place in a profile: it is left out.)
std::span<const TunedGain> tuned_gains() noexcept;

// Gains by their set command ("DP" -> 250).
using GainValues = std::map<std::string, int32_t, std::less<>>;

// Reads every tuned gain of the axis back from the chip. @throw Error, CommandFailed.
GainValues read_gains(const tx390::Axis& axis);

// Sets the gains given (each by its set command, 0 to 65535), in the table's order.
// @throw std::invalid_argument for a name not in the table or a value out of range, before
//        anything is sent; CommandFailed, Error for a command that fails.
void set_gains(const tx390::Axis& axis, const GainValues& gains);

// What a step run does.
struct StepRequest {
    int axis = 1;
    int32_t distance = 0;  // counts, from where the axis stands
    std::chrono::milliseconds interval{1};
    // The recording ends this long after the step at the latest.
    std::chrono::milliseconds max_duration{3000};
    // It ends earlier once the trajectory is done and the position has stayed inside the
    // settling band for this long.
    std::chrono::milliseconds settled_for{100};
    SettlingBand band;
};

struct StepResult {
    Step step;
    std::vector<ResponsePoint> response;  // time since the step's command, position
    StepFigures figures;
    bool stopped = false;  // the stop request ended it: the axis was stopped where it was
};

// Records a step: the first sample at rest, then the move to start + distance from the
// recording's thread, then every sample until the response has settled, max_duration ran out
// or stop was requested (the axis is then stopped). The target is checked against the
// board's profile's soft limits first, if it has the axis.
// @throw std::invalid_argument for a distance of 0; std::runtime_error for an axis in motion
//        or one whose velocity or acceleration setting is 0;
//        tx390::LimitError for a target the soft limits refuse (nothing sent); what the
//        recorder and the move threw.
StepResult run_step(const tx390::Board& board, const StepRequest& request, std::stop_token stop);

// The profile with the axis's gains replaced by these (gains.p/i/d and registers.*); the
// rest as it was. @throw std::invalid_argument when the profile has no axis of that number.
tx390::Profile with_gains(tx390::Profile profile, int axis, const GainValues& gains);

// Writes the gains of an axis into the profile file: reads the file as it is now, replaces the
// axis's gains in its text (edit_axis_gains(), keeping comments and layout; where that cannot
// be done, the whole profile as write_profile() writes it, every value kept but not the
// comments), and replaces the file whole (a temporary beside it, then a rename), so that a
// failure leaves it as it was. @return whether the text was edited in place.
// @throw tx390::ProfileError for a file that cannot be read or written; std::invalid_argument
//        as with_gains().
bool save_gains(const std::filesystem::path& file, int axis, const GainValues& gains);

}  // namespace tx390web
