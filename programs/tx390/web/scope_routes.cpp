// The Scope tab's server side: one scope run at a time, sampled by the C++ API's recorder on
// its own thread (1 ms and up), the trigger evaluated over every sample (scope_capture.h), the
// captured samples sent to every page as "scope" events in batches, and the last complete
// capture exported in tx390 record's CSV.
#include <algorithm>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "../recording_csv.h"
#include "scope_capture.h"
#include "tx390/recorder.hpp"
#include "web_console.h"

namespace tx390web {
namespace {

// A capture window of at most a minute at 1 kHz (four axes: a few MB).
constexpr size_t kMaxSamples = 60'000;
// The samples of a capture go out in batches of this many ms of sample time.
constexpr uint32_t kBatchMs = 20;

struct Kind {
    const char* name;
    Trigger::Kind kind;
};
constexpr Kind kKinds[] = {{"now", Trigger::Kind::now},
                           {"move", Trigger::Kind::move},
                           {"rising", Trigger::Kind::rising},
                           {"falling", Trigger::Kind::falling}};
struct ChannelName {
    const char* name;
    Channel channel;
};
constexpr ChannelName kChannels[] = {{"position", Channel::position},
                                     {"position_error", Channel::position_error},
                                     {"velocity", Channel::velocity},
                                     {"status", Channel::status}};

template <class Table>
auto by_name(const Table& table, const std::string& name, const char* what) {
    for (const auto& row : table)
        if (name == row.name) return row;
    throw RouteError(400, std::string("no ") + what + " \"" + name + "\"");
}

// What the page asked for.
struct ScopeSettings {
    std::vector<int> axes;  // axis numbers
    uint32_t interval_ms = 1;
    CaptureSettings capture;
    bool continuous = false;  // armed again after each complete capture
};

ScopeSettings read_settings(const WebConsole& console, const json& body) {
    ScopeSettings s;
    s.axes = body.at("axes").get<std::vector<int>>();
    if (s.axes.empty() || s.axes.size() > 4) throw RouteError(400, "a scope has 1 to 4 axes");
    for (int axis : s.axes) console.axis(axis);  // one the page shows
    std::vector<int> sorted = s.axes;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw RouteError(400, "an axis is named twice");
    s.interval_ms = body.value("interval_ms", 1u);
    if (s.interval_ms < 1 || s.interval_ms > 1000)
        throw RouteError(400, "the interval is 1 to 1000 ms");
    const double window_ms = body.at("window_ms").get<double>();
    const double pre_ms = body.value("pre_ms", 0.0);
    const double samples = window_ms / s.interval_ms;
    if (!(samples >= 2 && samples <= kMaxSamples))
        throw RouteError(400, "the window holds 2 to " + std::to_string(kMaxSamples) + " samples");
    if (!(pre_ms >= 0 && pre_ms < window_ms))
        throw RouteError(400, "the pre-trigger lies within the window");
    s.capture.axes = s.axes.size();
    s.capture.length = static_cast<size_t>(samples);
    s.capture.pre = std::min(s.capture.length - 1, static_cast<size_t>(pre_ms / s.interval_ms));
    const json& t = body.at("trigger");
    Trigger& trigger = s.capture.trigger;
    trigger.kind = by_name(kKinds, t.at("kind").get<std::string>(), "trigger").kind;
    if (trigger.kind == Trigger::Kind::rising || trigger.kind == Trigger::Kind::falling) {
        const int axis = t.at("axis").get<int>();
        const auto at = std::find(s.axes.begin(), s.axes.end(), axis);
        if (at == s.axes.end()) throw RouteError(400, "the trigger's axis is not in the scope");
        trigger.axis = static_cast<size_t>(at - s.axes.begin());
        trigger.channel = by_name(kChannels, t.at("channel").get<std::string>(), "channel").channel;
        trigger.status_bit = t.value("bit", 0);
        trigger.level = t.at("level").get<double>();  // counts, counts/s, or 0..1 for a bit
    }
    // A free run starts with its first sample: there is nothing before it to keep.
    if (trigger.kind == Trigger::Kind::now) s.capture.pre = 0;
    s.continuous = body.value("continuous", false);
    return s;
}

const char* state_name(Capture::State state) {
    switch (state) {
        case Capture::State::armed:
            return "armed";
        case Capture::State::triggered:
            return "triggered";
        case Capture::State::complete:
            return "complete";
    }
    return "";
}

// Samples [from, to) as columns: seq and time, then per axis position, error, velocity, status.
json columns(const std::vector<ScopeSample>& samples, size_t from, size_t to, size_t axes) {
    json seq = json::array(), time = json::array(), per_axis = json::array();
    for (size_t a = 0; a < axes; ++a)
        per_axis.push_back({{"position", json::array()},
                            {"position_error", json::array()},
                            {"velocity", json::array()},
                            {"status", json::array()}});
    for (size_t i = from; i < to; ++i) {
        const ScopeSample& s = samples[i];
        seq.push_back(s.seq);
        time.push_back(s.time_ms);
        for (size_t a = 0; a < axes && a < s.axes.size(); ++a) {
            json& column = per_axis[a];
            column["position"].push_back(s.axes[a].position);
            column["position_error"].push_back(s.axes[a].position_error);
            column["velocity"].push_back(s.axes[a].velocity);
            column["status"].push_back(s.axes[a].status.word);
        }
    }
    return {{"seq", std::move(seq)}, {"time_ms", std::move(time)}, {"axes", std::move(per_axis)}};
}

// One scope run: its recorder and its captures. The recorder's thread adds samples; routes
// read under the same mutex.
class ScopeRun {
  public:
    ScopeRun(WebConsole& console, ScopeSettings settings, uint64_t id)
        : console_(console),
          settings_(std::move(settings)),
          id_(id),
          capture_(std::make_unique<Capture>(settings_.capture)) {}

    void start() {
        tx390::Recording recording;
        recording.axes = settings_.axes;
        recording.interval = std::chrono::milliseconds(settings_.interval_ms);
        recording.on_sample = [this](const tx390::Sample& s) { return add(s); };
        recorder_.emplace(console_.board(), std::move(recording));
    }
    void stop() {
        std::string failure;
        if (recorder_) {
            recorder_->stop();
            try {
                recorder_->wait();  // joined already: it only hands over what a read threw
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        std::lock_guard lock(mutex_);
        if (!failure.empty()) failure_ = failure;
        publish_locked(true);
    }

    // The capture in progress (or the last), whole.
    json capture() const {
        std::lock_guard lock(mutex_);
        return describe_locked(*capture_, capture_number_, 0, capture_->samples().size());
    }
    // The last complete capture as tx390 record's CSV; std::nullopt when none is complete.
    std::optional<std::string> csv() const {
        std::lock_guard lock(mutex_);
        const Capture* c =
            capture_->state() == Capture::State::complete ? capture_.get() : complete_.get();
        if (c == nullptr) return std::nullopt;
        std::string text = tx390cli::recording_csv_header(settings_.axes);
        const uint32_t first = c->samples().front().time_ms;  // the CSV's times start at 0
        for (const ScopeSample& s : c->samples())
            tx390cli::append_recording_csv_line(text, s.time_ms - first, s.axes);
        return text;
    }
    json summary() const {
        std::lock_guard lock(mutex_);
        return {{"run", id_},
                {"capture", capture_number_},
                {"state", state_name(capture_->state())},
                {"samples", samples_},
                {"complete", completed_},
                {"failure", failure_}};
    }

  private:
    bool add(const tx390::Sample& raw) {
        std::lock_guard lock(mutex_);
        ++samples_;
        const ScopeSample sample = numbering_.next(raw);
        capture_->add(sample);
        const bool complete = capture_->state() == Capture::State::complete;
        publish_locked(complete || (capture_->state() == Capture::State::triggered &&
                                    sample.time_ms - last_batch_ms_ >= kBatchMs));
        if (complete) {
            ++completed_;
            if (!settings_.continuous) return false;
            complete_ = std::move(capture_);
            capture_ = std::make_unique<Capture>(settings_.capture);
            ++capture_number_;
            sent_ = 0;
            announced_ = false;
        }
        return true;
    }

    // Sends what the pages have not had of the capture: its state when it changes, its new
    // samples when `now` (a batch's time has passed, or the capture ended).
    void publish_locked(bool now) {
        const size_t have = capture_->samples().size();
        const Capture::State state = capture_->state();
        if (announced_ && state == announced_state_ && (!now || have == sent_)) return;
        console_.broadcast("scope", describe_locked(*capture_, capture_number_, sent_, have));
        sent_ = have;
        announced_ = true;
        announced_state_ = state;
        if (have > 0) last_batch_ms_ = capture_->samples().back().time_ms;
    }

    json describe_locked(const Capture& c, uint64_t number, size_t from, size_t to) const {
        json event = {{"run", id_},
                      {"capture", number},
                      {"state", state_name(c.state())},
                      {"axes", settings_.axes},
                      {"interval_ms", settings_.interval_ms},
                      {"length", settings_.capture.length},
                      {"pre", settings_.capture.pre},
                      {"first", from}};
        if (c.state() != Capture::State::armed) {
            event["trigger_index"] = c.trigger_index();
            event["trigger_time_ms"] = c.samples()[c.trigger_index()].time_ms;
        }
        event["samples"] = columns(c.samples(), from, to, settings_.axes.size());
        return event;
    }

    WebConsole& console_;
    const ScopeSettings settings_;
    const uint64_t id_;
    mutable std::mutex mutex_;  // below
    SampleNumbering numbering_;
    std::unique_ptr<Capture> capture_, complete_;
    uint64_t capture_number_ = 1, samples_ = 0, completed_ = 0;
    size_t sent_ = 0;
    bool announced_ = false;  // the pages have had the capture's state, announced_state_
    Capture::State announced_state_ = Capture::State::armed;
    uint32_t last_batch_ms_ = 0;
    std::string failure_;                      // what ended the recording, if a read failed
    std::optional<tx390::Recorder> recorder_;  // last: its thread ends before the rest goes
};

// The console's one scope: a run replaced by the next start.
class Scope {
  public:
    explicit Scope(WebConsole& console) : console_(console) {}

    json start(const json& body) {
        ScopeSettings settings = read_settings(console_, body);
        std::lock_guard lock(mutex_);
        if (run_) run_->stop();
        run_.reset();
        run_ = std::make_shared<ScopeRun>(console_, std::move(settings), ++runs_);
        run_->start();
        return run_->summary();
    }
    json stop() {
        const auto run = current();
        if (!run) return {{"running", false}};
        run->stop();
        return run->summary();
    }
    std::shared_ptr<ScopeRun> current() const {
        std::lock_guard lock(mutex_);
        return run_;
    }
    void shut_down() {
        std::lock_guard lock(mutex_);
        if (run_) run_->stop();
    }

  private:
    WebConsole& console_;
    mutable std::mutex mutex_;
    std::shared_ptr<ScopeRun> run_;
    uint64_t runs_ = 0;
};

std::shared_ptr<ScopeRun> running(const Scope& scope) {
    auto run = scope.current();
    if (!run) throw RouteError(409, "the scope has not been started");
    return run;
}

void add_scope(WebConsole& console) {
    auto scope = std::make_shared<Scope>(console);
    console.own(scope);
    Scope* s = scope.get();
    // The scope samples and moves nothing: any page may run it.
    console.post("/api/scope/start", [s](const Call& call) { return s->start(call.body); });
    console.post("/api/scope/stop", [s](const Call&) { return s->stop(); });
    console.post("/api/scope/status", [s](const Call&) { return running(*s)->summary(); });
    console.post("/api/scope/capture", [s](const Call&) { return running(*s)->capture(); });
    console.post("/api/scope/csv", [s](const Call&) {
        const auto text = running(*s)->csv();
        if (!text) throw RouteError(409, "no capture is complete yet");
        return json{{"csv", *text}};
    });
    console.on_shutdown([s] { s->shut_down(); });
}

}  // namespace

TX390_WEB_FEATURE(scope, add_scope);

}  // namespace tx390web
