// The Tuner tab's server side: the axis's gains read and set, a step run and recorded at 1 kHz
// with its figures, and the gains written into the --profile file. A step and a change of
// gains move or set the machine: only the page holding control is obeyed.
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>

#include "tuner.h"
#include "web_console.h"

namespace tx390web {
namespace {

// A figure without a value becomes null, which the page can tell from a real 0.
json optional_number(const std::optional<double>& value) {
    return value ? json(*value) : json(nullptr);
}

json gains_json(const GainValues& gains) {
    json out = json::object();
    for (const auto& [name, value] : gains) out[name] = value;
    return out;
}

// An array keeps the table's order, whereas the object from gains_json() follows the map's sorting
// by name: DD, DF, DI, DL, DP, SPE.
json table_json() {
    json table = json::array();
    for (const TunedGain& g : tuned_gains())
        table.push_back({{"name", std::string(g.set)}, {"label", std::string(g.name)}});
    return table;
}

// The tuner's state: one step at a time, and the stop request that the shutdown raises.
class Tuner {
  public:
    explicit Tuner(WebConsole& console) : console_(console) {}

    // A missing or mistyped field throws from the JSON library and an unknown axis throws
    // RouteError; dispatch() turns both into error answers, so the handlers here check neither.
    json gains(const json& body) const {
        const AxisView& view = console_.axis(body.at("axis").get<int>());
        return {{"axis", view.number},
                {"gains", gains_json(read_gains(console_.board().axis(view.number)))},
                {"table", table_json()},
                {"profile_file", !console_.options().profile_file.empty()}};
    }

    json set(const json& body) const {
        const AxisView& view = console_.axis(body.at("axis").get<int>());
        GainValues values;
        for (const auto& [name, value] : body.at("gains").items())
            values[name] = value.get<int32_t>();
        const tx390::Axis axis = console_.board().axis(view.number);
        // The answer is read back from the chip afterwards, so it shows the gains in force and
        // also those the request did not name.
        set_gains(axis, values);
        return {{"axis", view.number}, {"gains", gains_json(read_gains(axis))}};
    }

    // Turns the request into counts, runs the step on the calling thread and answers only when the
    // recording has ended. At 2000 counts per unit, a distance of 0.5 becomes 1000 counts; 0.0001
    // rounds to 0, which run_step() refuses.
    json step(const json& body) {
        const AxisView& view = console_.axis(body.at("axis").get<int>());
        const double distance = body.at("distance").get<double>();  // in the axis's unit
        const double counts = distance * view.counts_per_unit;
        // Checked before the rounding and the cast, because a value that does not fit has no
        // defined result in int32_t.
        if (!std::isfinite(counts) || std::abs(counts) > std::numeric_limits<int32_t>::max())
            throw RouteError(400, "the step must be a 32-bit number of counts");
        StepRequest request;
        request.axis = view.number;
        request.distance = static_cast<int32_t>(std::lround(counts));
        const double max_ms = body.value("max_ms", 3000.0);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(max_ms >= 10 && max_ms <= 20000)) throw RouteError(400, "max_ms is 10 to 20000");
        request.max_duration = std::chrono::milliseconds(static_cast<long>(max_ms));

        // A second request is refused at once instead of queueing and moving the axis later,
        // unexpectedly. The lock is held until the answer is built.
        std::unique_lock running(step_, std::try_to_lock);
        if (!running.owns_lock()) throw RouteError(409, "a step is running");
        const tx390::Axis axis = console_.board().axis(view.number);
        // Read before the move, so the answer carries the gains the step started with.
        const GainValues gains = read_gains(axis);
        // Noted before the step starts, so that a shutdown stops this axis even if run_step()
        // throws halfway.
        console_.moved(view.number);
        const StepResult r = run_step(console_.board(), request, stop_.get_token());

        // Two parallel arrays: entry i of one belongs to entry i of the other.
        json time = json::array(), position = json::array();
        for (const ResponsePoint& p : r.response) {
            time.push_back(p.time_ms);
            position.push_back(p.position);
        }
        const StepFigures& f = r.figures;
        return {{"axis", view.number},
                {"start", r.step.start},
                {"target", r.step.target},
                {"gains", gains_json(gains)},
                {"stopped", r.stopped},
                {"figures",
                 {{"rise_time_ms", optional_number(f.rise_time_ms)},
                  {"overshoot_percent", f.overshoot_percent},
                  {"settling_time_ms", optional_number(f.settling_time_ms)},
                  {"final_error", f.final_error},
                  {"band_counts", f.band_counts}}},
                {"response", {{"time_ms", std::move(time)}, {"position", std::move(position)}}}};
    }

    json save(const json& body) const {
        const std::string& file = console_.options().profile_file;
        if (file.empty())
            throw RouteError(409, "no profile file: start tx390 web with --profile FILE");
        const AxisView& view = console_.axis(body.at("axis").get<int>());
        // What is saved is what the chip holds now, not values from the request, so gains have to
        // be set before they can be saved.
        const GainValues gains = read_gains(console_.board().axis(view.number));
        std::lock_guard one_at_a_time(save_);  // they share the temporary file's name
        const bool in_place = save_gains(file, view.number, gains);
        return {{"axis", view.number},
                {"file", file},
                {"gains", gains_json(gains)},
                {"comments_kept", in_place}};
    }

    // A running step sees this at its next sample, ends its recording and stops its axis. The
    // request cannot be withdrawn, so a later step would find it raised as well.
    void shut_down() { stop_.request_stop(); }

  private:
    WebConsole& console_;
    std::mutex step_;
    mutable std::mutex save_;
    std::stop_source stop_;
};

// The console shares ownership of the tuner, which is why the handlers can hold a plain pointer.
// Reading gains is open to every page; setting, stepping and saving go through post_motion() and
// so need control.
void add_tuner(WebConsole& console) {
    auto tuner = std::make_shared<Tuner>(console);
    console.own(tuner);
    Tuner* t = tuner.get();
    console.post("/api/tuner/gains", [t](const Call& call) { return t->gains(call.body); });
    console.post_motion("/api/tuner/set", [t](const Call& call) { return t->set(call.body); });
    console.post_motion("/api/tuner/step", [t](const Call& call) { return t->step(call.body); });
    console.post_motion("/api/tuner/save", [t](const Call& call) { return t->save(call.body); });
    console.on_shutdown([t] { t->shut_down(); });
}

}  // namespace

TX390_WEB_FEATURE(tuner, add_tuner);

}  // namespace tx390web
