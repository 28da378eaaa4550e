// The tuner's step runs and gains on the C++ API.
#include "tuner.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tuner_profile.h"
#include "tx390/recorder.hpp"

namespace tx390web {
namespace {

// Reading, setting and saving gains all walk this table, so a gain added here is read and sent
// without further code. Its order is the order in which set_gains() sends the commands.
// with_gains() picks the profile field from the key, and whatever follows "registers." must be the
// register's name in the profile.
constexpr TunedGain gains_table[] = {
    {"gains.p", "DP", "GP", "DP (proportional)"},
    {"gains.i", "DI", "GI", "DI (integral)"},
    {"gains.d", "DD", "GD", "DD (derivative)"},
    {"registers.DL", "DL", "GL", "DL (integration limit)"},
    {"registers.SPE", "SPE", "GPE", "SPE (filter register 41)"},
    {"registers.DF", "DF", "GF", "DF (filter register 43)"},
};

constexpr std::string_view kRegisters = "registers.";

// The settled rule's state, sample by sample.
class SettleWatch {
  public:
    // The band is worked out once, so the step must already have its start and target. The request
    // is held by reference and has to outlive the watch.
    SettleWatch(const StepRequest& request, const Step& step)
        : request_(request), step_(step), band_(request.band.half_width(step)) {}

    // Whether the recording may end with this sample (time since the step's command).
    bool ends(double since_step_ms, const tx390::AxisSample& a) {
        // The difference is taken in 64 bits because two 32-bit positions can lie further apart
        // than 32 bits hold: 2000000000 and -2000000000 differ by 4000000000.
        const bool inside = std::llabs(static_cast<long long>(step_.target) - a.position) <= band_;
        // One sample in motion or outside the band starts the wait again, so a response that only
        // swings through the band does not count as settled.
        if (a.in_motion || !inside) {
            inside_since_.reset();
        } else if (!inside_since_) {
            // Only the first sample of an unbroken stay sets the time. With settled_for at 100 ms,
            // a stay that begins at 240 ms ends the recording at the first sample from 340 ms on.
            inside_since_ = since_step_ms;
        }
        if (since_step_ms >= static_cast<double>(request_.max_duration.count())) return true;
        return inside_since_ &&
               since_step_ms - *inside_since_ >= static_cast<double>(request_.settled_for.count());
    }

  private:
    const StepRequest& request_;
    Step step_;
    double band_;
    std::optional<double> inside_since_;
};

}  // namespace

std::span<const TunedGain> tuned_gains() noexcept {
    return gains_table;
}

GainValues read_gains(const tx390::Axis& axis) {
    GainValues values;
    // The string_view promises no terminating zero, so it is copied into a string for c_str();
    // that temporary lives until the call has returned.
    for (const TunedGain& g : gains_table)
        values.emplace(g.set, axis.read_setting(std::string(g.read).c_str()));
    return values;
}

void set_gains(const tx390::Axis& axis, const GainValues& gains) {
    // The whole map is checked before the first command goes out, so a bad name or value leaves
    // the axis's gains untouched.
    for (const auto& [name, value] : gains) {
        bool known = false;
        for (const TunedGain& g : gains_table) known = known || g.set == name;
        if (!known) throw std::invalid_argument("no gain " + name + " to tune");
        if (value < 0 || value > 65535)
            throw std::invalid_argument(name + " must be 0 to 65535, not " + std::to_string(value));
    }
    // Walks the table rather than the map, which would send in alphabetical order (DD before DP).
    // A command that throws leaves the gains sent before it in force.
    for (const TunedGain& g : gains_table) {
        const auto found = gains.find(g.set);
        if (found == gains.end()) continue;
        // Axis 2 with DP at 250 gives the command "2DP250".
        axis.board().command(std::to_string(axis.number()) + std::string(g.set) +
                             std::to_string(found->second));
    }
}

StepResult run_step(const tx390::Board& board, const StepRequest& request, std::stop_token stop) {
    if (request.distance == 0) throw std::invalid_argument("a step of 0 counts");
    const tx390::Axis axis = board.axis(request.axis);
    if (axis.moving())
        throw std::runtime_error("axis " + std::to_string(request.axis) +
                                 " is in motion: a step starts at rest");
    // The chip plans the step with these: at 0 it would not move, and the step only time out.
    if (axis.velocity_setting() == 0 || axis.acceleration_setting() == 0)
        throw std::runtime_error("axis " + std::to_string(request.axis) +
                                 " has a velocity or acceleration setting of 0: set them (SV, "
                                 "SA) before a step");
    StepResult result;
    // Empty until the first sample arrives, because the band needs the start position. Like the
    // result, it is declared ahead of the recorder, whose callbacks refer to both.
    std::optional<SettleWatch> watch;

    tx390::Recording recording;
    recording.axes = {request.axis};
    recording.interval = request.interval;
    recording.on_sample = [&](const tx390::Sample& s) {
        const tx390::AxisSample& a = s.axes.front();
        if (!watch) {  // the first sample: where the step starts from
            result.step = {a.position, static_cast<int32_t>(static_cast<int64_t>(a.position) +
                                                            request.distance)};
            // The limits are checked on the 64-bit sum, not on the target narrowed to 32 bits. A
            // refusal throws out of the first sample's callback, ahead of the move.
            if (const tx390::Profile* profile = board.profile())
                if (const tx390::AxisProfile* p = profile->find(request.axis))
                    p->check_target_counts(static_cast<int64_t>(a.position) + request.distance);
            watch.emplace(request, result.step);
        }
        // The first sample's time is 0, and the step is commanded right after it.
        const auto since = static_cast<double>(s.time_ms);
        result.response.push_back({since, a.position});
        // Tested after the sample is stored, so the response includes the sample at which the stop
        // was seen.
        if (stop.stop_requested()) {
            result.stopped = true;
            return false;
        }
        // Returning false ends the recording. The first sample is kept from the watch: with a step
        // smaller than the band it would already lie inside, and the settled time would start
        // before the move.
        return result.response.size() == 1 || !watch->ends(since, a);
    };
    // Relies on the sample callback having filled in result.step.
    recording.after_first_sample = [&] {
        axis.move_to(result.step.target);
        return true;
    };
    {
        // The inner scope destroys the recorder before the result is read below, so no callback
        // can still be writing to it.
        tx390::Recorder recorder(board, std::move(recording));
        recorder.wait();
    }
    if (result.stopped) axis.stop();
    result.figures = step_figures(result.step, result.response, request.band);
    return result;
}

tx390::Profile with_gains(tx390::Profile profile, int axis, const GainValues& gains) {
    tx390::AxisProfile* target = nullptr;
    for (tx390::AxisProfile& a : profile.axes)
        if (a.number == axis) target = &a;
    if (target == nullptr)
        throw std::invalid_argument("the profile has no axis " + std::to_string(axis));
    // A gain missing from the map keeps the value the profile had.
    for (const TunedGain& g : gains_table) {
        const auto found = gains.find(g.set);
        if (found == gains.end()) continue;
        if (g.key == "gains.p")
            target->gains.p = found->second;
        else if (g.key == "gains.i")
            target->gains.i = found->second;
        else if (g.key == "gains.d")
            target->gains.d = found->second;
        else
            target->registers[std::string(g.key.substr(kRegisters.size()))] = found->second;
    }
    return profile;
}

bool save_gains(const std::filesystem::path& file, int axis, const GainValues& gains) {
    namespace fs = std::filesystem;
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    // A failed open shows in the file stream. An empty file sets the fail state of the string
    // stream only, so it goes on to the parser as empty text.
    if (!in) throw tx390::ProfileError(file.string(), "cannot be read");
    const std::string original = read.str();
    const tx390::Profile updated =
        with_gains(tx390::parse_profile(original, file.string()), axis, gains);
    const std::optional<std::string> edited = edit_axis_gains(original, updated, axis);
    const std::string text = edited ? *edited : tx390::write_profile(updated);

    // Beside the file the link points to, so that the rename replaces the file, not the link.
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error) throw tx390::ProfileError(file.string(), "cannot be resolved: " + error.message());
    // Being in the same directory keeps the rename within one file system. The name is fixed, so
    // two saves of one file must not overlap; the caller sees to that.
    const fs::path temporary = real.string() + ".tx390-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test, since a full disk may show only when the buffer is flushed.
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            throw tx390::ProfileError(file.string(), "cannot write " + temporary.string());
        }
    }
    // The temporary starts with default permissions, so it takes over the old file's before
    // replacing it. The rename sets the error code afresh, so a failure here does not end the
    // save.
    fs::permissions(temporary, fs::status(real).permissions(), error);
    fs::rename(temporary, real, error);
    if (error) {
        // A second error code, so that the removal does not overwrite the rename's message.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw tx390::ProfileError(file.string(), "cannot be replaced: " + error.message());
    }
    return edited.has_value();
}

}  // namespace tx390web
