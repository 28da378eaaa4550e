/*
 * Holds the state that the browser pages share and answers their requests. Features register
 * themselves at program start; add_features() then lets each one add its routes, live fields and
 * callbacks to the console. A request goes through dispatch(), which checks the path, the body
 * and, for motion routes, who holds control, before it calls the handler and turns its result or
 * exception into an answer. Streams get a greeting, periodic readings of the axes, and broadcasts
 * that they collect by sequence number. One mutex guards the broadcasts, the moved axes, the
 * control holder and the stream counts.
 */
#include "web_console.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tx390/errors.hpp"

namespace tx390web {
namespace {

// Broadcasts kept for streams that are a little behind; one further behind skips to the newest.
constexpr size_t kKeptEvents = 256;
// The longest time between two samples whose change of position is taken for the velocity.
constexpr double kVelocitySpan = 0.2;

// A static inside a function is built at its first use, so Feature objects in other source files
// can register during start-up whatever order they are initialised in.
std::vector<std::pair<std::string, void (*)(WebConsole&)>>& registry() {
    static std::vector<std::pair<std::string, void (*)(WebConsole&)>> features;
    return features;
}

// An axis the profile does not describe keeps a made-up name and the defaults of AxisView. A
// described one keeps a pointer into the board's profile, which therefore has to outlive the
// views.
std::vector<AxisView> axes_of(const tx390::Board& board) {
    std::vector<AxisView> axes;
    const tx390::Profile* profile = board.profile();
    for (int number = 1; number <= board.driven_axes(); ++number) {
        AxisView view;
        view.number = number;
        view.name = "axis " + std::to_string(number);
        if (const tx390::AxisProfile* axis = profile ? profile->find(number) : nullptr) {
            view.name = axis->name;
            view.unit = axis->unit;
            view.counts_per_unit = axis->counts_per_unit;
            view.limits = axis->limits;
            view.max_velocity = axis->max_velocity;
            view.profile = axis;
        }
        axes.push_back(std::move(view));
    }
    return axes;
}

Answer answer(int status, const json& body) {
    return {status, body.dump()};
}

}  // namespace

// Only stores the function; it runs when add_features() is called with a console.
Feature::Feature(const char* name, void (*add)(WebConsole&)) {
    registry().emplace_back(name, add);
}

void add_features(WebConsole& console) {
    auto features = registry();
    // Sorted by name, because the order of registration depends on how the program was linked.
    std::sort(features.begin(), features.end());
    for (const auto& [name, add] : features) add(console);
}

WebConsole::WebConsole(const tx390::Board& board, const WebOptions& options)
    : board_(board), options_(options), axes_(axes_of(board)) {}
// Clearing by hand, ahead of the members' own destruction, leaves the mutex and the event list in
// place while the features shut down.
WebConsole::~WebConsole() {
    // The features' threads end before the board they use.
    owned_.clear();
}

// Throws instead of returning a null, so handlers can use the view directly; dispatch() answers
// with status 400.
const AxisView& WebConsole::axis(int number) const {
    for (const AxisView& view : axes_)
        if (view.number == number) return view;
    throw RouteError(400, "no axis " + std::to_string(number) + " on this board");
}

// A second handler for the same path replaces the first. Routes, live fields and callbacks are
// stored without the lock, so they must be in place before other threads use the console.
void WebConsole::post(const std::string& path, Handler handler) {
    routes_[path] = {std::move(handler), false};
}
void WebConsole::post_motion(const std::string& path, Handler handler) {
    routes_[path] = {std::move(handler), true};
}
void WebConsole::add_live_field(const std::string& name, LiveField fill) {
    live_fields_.emplace_back(name, std::move(fill));
}
void WebConsole::on_page_gone(std::function<void(const std::string&)> callback) {
    page_gone_.push_back(std::move(callback));
}

void WebConsole::broadcast(const std::string& event, const json& data) {
    // Turned into text before locking, to keep the lock short. The number is given under the lock,
    // so the list stays in order of sequence.
    std::string text = data.dump();
    std::lock_guard lock(mutex_);
    events_.push_back({next_seq_++, event, std::move(text)});
    if (events_.size() > kKeptEvents) events_.erase(events_.begin());
}

// Appends the kept events newer than seq and returns the newest number given out, which the caller
// passes next time. With 5, 6 and 7 kept and seq at 5, it appends 6 and 7 and returns 7.
uint64_t WebConsole::events_since(uint64_t seq, std::vector<Event>& out) const {
    std::lock_guard lock(mutex_);
    for (const Event& event : events_)
        if (event.seq > seq) out.push_back(event);
    return next_seq_ - 1;
}

void WebConsole::moved(int axis) {
    std::lock_guard lock(mutex_);
    moved_.insert(axis);
}
// Returns a copy, so shut_down() can stop the axes without holding the lock.
std::set<int> WebConsole::moved_axes() const {
    std::lock_guard lock(mutex_);
    return moved_;
}

void WebConsole::on_shutdown(std::function<void()> callback) {
    shutdown_.push_back(std::move(callback));
}

// The callbacks come first, so that features are told to end their work before the axes are
// stopped. Only axes reported through moved() are stopped.
void WebConsole::shut_down() {
    for (const auto& callback : shutdown_) callback();
    for (int number : moved_axes()) {
        try {
            board_.axis(number).stop();
        } catch (const std::exception&) {
            // Stop the others all the same; the axis's failure is the board's to show.
        }
    }
}

bool WebConsole::holds_control(const std::string& client) const {
    std::lock_guard lock(mutex_);
    // An empty client never holds control; without this test it would match the empty holder that
    // means nobody.
    return !client.empty() && holder_ == client;
}
std::string WebConsole::control_holder() const {
    std::lock_guard lock(mutex_);
    return holder_;
}
void WebConsole::take_control(const std::string& client) {
    std::lock_guard lock(mutex_);
    holder_ = client;
}

// Counts the open streams of each page, since a page may open a new one before its old one closes:
// the count goes 1, 2, 1 and the page keeps control. Only the last close releases it.
void WebConsole::page_stream(const std::string& client, bool opened) {
    {
        std::lock_guard lock(mutex_);
        // The entry is made before the holder is looked up below, so a returning holder finds
        // itself listed and stays the holder.
        int& count = streams_[client];
        count += opened ? 1 : -1;
        if (opened) {
            // A holder without a stream (a page gone, a script) keeps no page from control.
            if (holder_.empty() || streams_.count(holder_) == 0) holder_ = client;
            return;
        }
        if (count > 0) return;
        streams_.erase(client);
        if (holder_ == client) holder_.clear();
    }
    // Called after the lock is released, so that a callback may use console methods that take it.
    for (const auto& gone : page_gone_) gone(client);
}

bool WebConsole::has_route(const std::string& path) const {
    return routes_.count(path) != 0;
}

Answer WebConsole::dispatch(const std::string& path, const std::string& client,
                            const std::string& body) {
    const auto route = routes_.find(path);
    if (route == routes_.end()) return answer(404, {{"error", "no such request"}});
    // An empty body counts as an empty object. The last argument turns off exceptions, so
    // malformed text comes back as a discarded value for the test below.
    const json parsed = json::parse(body.empty() ? "{}" : body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return answer(400, {{"error", "the body is not a JSON object"}});
    if (route->second.motion && !holds_control(client))
        return answer(409, {{"error", "another page holds motion control: take control first"}});
    // RouteError is caught first because it carries its own status. Other standard exceptions
    // become 400, such as the invalid_argument set_gains() throws for an unknown gain.
    try {
        json result = route->second.handler(Call{client, parsed});
        return answer(200, result.is_null() ? json::object() : result);
    } catch (const RouteError& e) {
        return answer(e.status(), {{"error", e.what()}});
    } catch (const std::exception& e) {
        return answer(400, {{"error", e.what()}});
    }
}

json WebConsole::axis_state(const AxisView& view, Sampled& last) const {
    const tx390::Axis axis = board_.axis(view.number);
    const int32_t counts = axis.position();
    // Taken right after the position, so that the slower reads that follow do not distort the
    // interval used for the velocity.
    const auto now = std::chrono::steady_clock::now();
    const tx390::Status status = axis.status();
    // The velocity from the change since the last sample: the chip's measured velocity
    // (get_v) takes 5 ms of the bus per axis, which a 50 Hz stream cannot spend.
    std::optional<double> velocity;
    // The first sample has nothing to compare with and leaves the velocity null. Later, a change
    // worth 0.5 units within 0.02 s gives 25 units per second.
    if (last.time) {
        const double seconds = std::chrono::duration<double>(now - *last.time).count();
        // After a pause of the sampling (no stream open) the change says nothing of now.
        if (seconds > 0 && seconds < kVelocitySpan)
            velocity = view.to_units(int64_t{counts} - last.counts) / seconds;
    }
    // Stored even when the interval was too long, so the next sample has a velocity again.
    last = {counts, now};
    json state = {
        {"number", view.number},
        {"name", view.name},
        {"unit", view.unit},
        {"position", view.to_units(counts)},
        {"counts", counts},
        {"position_error", axis.position_error()},
        {"velocity", velocity ? json(*velocity) : json(nullptr)},
        {"status", status.word},
        {"moving", axis.moving()},
        {"at_target", status.motion_complete()},
        {"limit_positive", status.positive_limit_hit()},
        {"limit_negative", status.negative_limit_hit()},
        {"reference", status.reference_captured()},
        {"amplifier", status.motor_on()},
    };
    state["limits"] =
        view.limits ? json{{"min", view.limits->min}, {"max", view.limits->max}} : json(nullptr);
    return state;
}

// Updates sampled_ without the lock, so only one thread at a time may build this event.
std::string WebConsole::live_event() {
    json event;
    json& axes = event["axes"] = json::array();
    // Grows the list on the first call; later calls keep the previous samples, which the
    // velocities need.
    sampled_.resize(axes_.size());
    for (size_t i = 0; i < axes_.size(); ++i) {
        const AxisView& view = axes_[i];
        try {
            axes.push_back(axis_state(view, sampled_[i]));
        } catch (const std::exception& e) {
            // A read that failed: the axis shows the failure, the stream goes on.
            axes.push_back({{"number", view.number}, {"name", view.name}, {"error", e.what()}});
        }
    }
    event["control"] = control_holder();
    // A field that throws reports its error under its own name. Fields are written last, so one
    // named "axes" or "control" would replace that entry.
    for (const auto& [name, fill] : live_fields_) {
        try {
            event[name] = fill();
        } catch (const std::exception& e) {
            event[name] = {{"error", e.what()}};
        }
    }
    return event.dump();
}

// Gives a page the facts that live_event() leaves out, such as the scale in counts per unit and
// the velocity limit. A missing limit is sent as null.
std::string WebConsole::hello_event(const std::string& client) const {
    json hello;
    hello["client"] = client;
    // Made into a string of one character, because the JSON library would store a bare char as a
    // number.
    hello["generation"] = std::string(1, board_.driver().letter());
    hello["simulated"] = board_.simulated();
    hello["profile"] = profile() != nullptr;
    json& axes = hello["axes"] = json::array();
    for (const AxisView& view : axes_) {
        json axis = {{"number", view.number},
                     {"name", view.name},
                     {"unit", view.unit},
                     {"counts_per_unit", view.counts_per_unit}};
        axis["limits"] = view.limits ? json{{"min", view.limits->min}, {"max", view.limits->max}}
                                     : json(nullptr);
        axis["max_velocity"] = view.max_velocity ? json(*view.max_velocity) : json(nullptr);
        axes.push_back(std::move(axis));
    }
    return hello.dump();
}

}  // namespace tx390web
