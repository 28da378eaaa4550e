// The page's motion: who holds control, STOP, moves in units (the step buttons are relative
// moves) and the held jog, whose dead-man rule the server keeps: the jog runs only while the
// holding page keeps saying it holds the button.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "tx390/stage_axis.hpp"
#include "web_console.h"

namespace tx390web {
namespace {

using Clock = std::chrono::steady_clock;

// The page repeats its hold every 100 ms; a page not heard for this long has let go.
constexpr auto kDeadMan = std::chrono::milliseconds(250);
constexpr auto kGuardTick = std::chrono::milliseconds(10);
// Without soft limits a jog heads this far; it ends long before.
constexpr int64_t kFarCounts = 1'000'000'000;

int32_t clamp_counts(int64_t counts) {
    return static_cast<int32_t>(std::clamp<int64_t>(counts, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A value in counts of an axis without a profile: a whole number of counts.
int32_t whole_counts(double value) {
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<int32_t>::max())
        throw RouteError(400, "a value of counts must be a 32-bit number");
    return static_cast<int32_t>(std::lround(value));
}

// A move in the axis's unit: through the profile's checks (a target outside the soft limits is
// refused and nothing is sent) when the profile names the axis, else in counts.
void move_axis(const WebConsole& console, const AxisView& view, double value, bool relative) {
    const tx390::Board& board = console.board();
    if (view.profile != nullptr) {
        const tx390::StageAxis axis = board.axis(std::string_view(view.name));
        relative ? axis.move_by(value) : axis.move_to(value);
        return;
    }
    const tx390::Axis axis = board.axis(view.number);
    relative ? axis.move_by(whole_counts(value)) : axis.move_to(whole_counts(value));
}

// The velocity of a jog, counts/s: checked against the profile's maximum.
int32_t jog_velocity(const AxisView& view, double speed) {
    if (!(speed > 0)) throw RouteError(400, "the jog speed must be above 0");
    if (view.profile != nullptr) return view.profile->velocity_to_counts(speed);
    return whole_counts(speed);
}

// Where a jog heads: the soft limit in its direction, else far away. An axis at or beyond
// that limit (a stage not homed yet stands anywhere) gets no jog: toward the limit would be the
// other way.
int32_t jog_target(const WebConsole& console, const AxisView& view, int direction) {
    const int32_t from = console.board().axis(view.number).position();
    if (!view.limits) return clamp_counts(int64_t{from} + direction * kFarCounts);
    const double limit = direction > 0 ? view.limits->max : view.limits->min;
    const int32_t target = view.profile->to_counts(limit);
    if (direction > 0 ? target <= from : target >= from) {
        std::ostringstream why;
        why << "axis " << view.profile->label() << " stands at " << view.to_units(from) << ' '
            << view.unit << ", "
            << (direction > 0 ? "at or above the soft limit max = "
                              : "at or below the soft limit min = ")
            << limit << ' ' << view.unit << ": no jog further that way";
        throw RouteError(400, why.str());
    }
    return target;
}

// The held jog and its dead-man rule. One jog at a time: only the holder page moves, and it
// has one button under the pointer.
class JogGuard {
  public:
    explicit JogGuard(WebConsole& console) : console_(console), thread_([this] { run(); }) {}
    ~JogGuard() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Starts the jog, or keeps the running one alive when it is the same.
    json hold(const std::string& client, const AxisView& view, int direction, double speed) {
        std::lock_guard lock(mutex_);
        if (held_ && held_->client == client && held_->axis == view.number &&
            held_->direction == direction && held_->speed == speed) {
            held_->heard = Clock::now();
            return {{"jogging", true}, {"started", false}};
        }
        if (held_) end_locked();
        const tx390::Axis axis = console_.board().axis(view.number);
        const int32_t velocity = jog_velocity(view, speed);
        const int32_t target = jog_target(console_, view, direction);
        // The axis's own setting, not that of a jog whose velocity is not put back yet.
        if (std::none_of(restore_.begin(), restore_.end(),
                         [&](const Restore& r) { return r.axis == view.number; }))
            restore_.push_back({view.number, axis.velocity_setting()});
        axis.set_velocity(velocity);
        console_.moved(view.number);
        held_ = Held{client, view.number, direction, speed, Clock::now()};
        try {
            axis.move_to(target);
        } catch (...) {
            held_.reset();
            throw;
        }
        return {{"jogging", true}, {"started", true}};
    }

    // The page let go (of any axis: it has one jog).
    bool release(const std::string& client) {
        std::lock_guard lock(mutex_);
        if (!held_ || held_->client != client) return false;
        end_locked();
        return true;
    }
    void release_any() {
        std::lock_guard lock(mutex_);
        if (held_) end_locked();
    }
    std::optional<int> jogging() const {
        std::lock_guard lock(mutex_);
        return held_ ? std::optional(held_->axis) : std::nullopt;
    }

  private:
    struct Held {
        std::string client;
        int axis, direction;
        double speed;
        Clock::time_point heard;
    };
    struct Restore {
        int axis;
        int32_t velocity;
    };

    void end_locked() {
        const int axis = held_->axis;
        held_.reset();
        try {
            console_.board().axis(axis).stop();
        } catch (const std::exception&) {
            // The stop's failure shows in the axis's status; the guard goes on.
        }
    }

    // The jog's velocity replaced the axis's own setting: it is put back once the axis rests,
    // so that the moves after the jog run as before it.
    void restore_velocities() {
        for (auto it = restore_.begin(); it != restore_.end();) {
            const bool running = held_ && held_->axis == it->axis;
            try {
                const tx390::Axis axis = console_.board().axis(it->axis);
                if (running || axis.moving()) {
                    ++it;
                    continue;
                }
                axis.set_velocity(it->velocity);
            } catch (const std::exception&) {
            }
            it = restore_.erase(it);
        }
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (!ending_) {
            if (held_ && Clock::now() - held_->heard > kDeadMan) end_locked();
            if (!restore_.empty()) restore_velocities();
            wake_.wait_for(lock, kGuardTick, [&] { return ending_; });
        }
    }

    WebConsole& console_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::optional<Held> held_;
    std::vector<Restore> restore_;
    std::thread thread_;
};

void add_motion(WebConsole& console) {
    auto guard = std::make_shared<JogGuard>(console);
    console.own(guard);
    console.on_page_gone([guard](const std::string& client) { guard->release(client); });
    console.on_shutdown([guard] { guard->release_any(); });
    console.add_live_field("jogging", [guard] {
        const std::optional<int> axis = guard->jogging();
        return axis ? json(*axis) : json(nullptr);
    });

    console.post("/api/control", [&console](const Call&) {
        return json{{"control", console.control_holder()}};
    });
    // The page that held control loses its jog with it, at once rather than by its silence.
    console.post("/api/control/take", [&console, guard](const Call& call) {
        const std::string before = console.control_holder();
        console.take_control(call.client);
        const bool ended = before != call.client && guard->release(before);
        return json{{"control", call.client}, {"ended_jog", ended}};
    });
    // Every page may stop the machine, holder or not: the waits end, the jog ends and every
    // axis stops.
    console.post("/api/stop", [&console, guard](const Call&) {
        console.board().cancel();
        guard->release_any();
        for (const AxisView& view : console.axes()) console.board().axis(view.number).stop();
        return json{{"stopped", true}};
    });
    console.post_motion("/api/move", [&console](const Call& call) {
        const AxisView& view = console.axis(call.body.at("axis").get<int>());
        const std::string mode = call.body.value("mode", "absolute");
        if (mode != "absolute" && mode != "relative")
            throw RouteError(400, "mode is absolute or relative");
        const double value = call.body.at("value").get<double>();
        console.moved(view.number);
        move_axis(console, view, value, mode == "relative");
        return json{{"moving", true}};
    });
    console.post_motion("/api/jog/hold", [&console, guard](const Call& call) {
        const AxisView& view = console.axis(call.body.at("axis").get<int>());
        const int direction = call.body.at("direction").get<int>();
        if (direction != 1 && direction != -1) throw RouteError(400, "direction is 1 or -1");
        return guard->hold(call.client, view, direction, call.body.at("speed").get<double>());
    });
    // A release is obeyed from any page state: letting go never needs control.
    console.post("/api/jog/release", [guard](const Call& call) {
        return json{{"released", guard->release(call.client)}};
    });
}

}  // namespace

TX390_WEB_FEATURE(motion, add_motion);

}  // namespace tx390web
