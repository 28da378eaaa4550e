// The web console's seam: what a feature of the page (axes, jog, console, scope, tuner) plugs
// into. A feature lives in a file of its own and registers itself with TX390_WEB_FEATURE; at
// start-up it adds its POST routes, the fields it adds to every live event and the events of its
// own. The server (server.cpp) does the HTTP, the security gate and the event streams; nothing
// here sees a socket.
//
//   void add_scope(WebConsole& console) {
//       console.post_motion("/api/scope/start", [&console](const Call& call) {
//           const int axis = call.body.at("axis").get<int>();   // a RouteError(400) if absent
//           ...
//           return json{{"started", true}};
//       });
//       console.add_live_field("scope_armed", [] { return json(false); });
//       console.broadcast("scope", json{...});   // "event: scope" on every stream, any thread
//   }
//   TX390_WEB_FEATURE(scope, add_scope);
//
// Routes run on the server's worker threads, several at once: a feature guards its own state.
// The board's calls are the library's, which keeps each export whole across threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tx390/board.hpp"
#include "tx390/profile.hpp"
#include "web.h"

namespace tx390web {

using json = nlohmann::json;

// A request as a route sees it: which page asked (its client id, one per page load) and the
// JSON body, an object.
struct Call {
    const std::string& client;
    const json& body;
};

// What a route throws to answer with a status of its own and {"error": message}. Every other
// exception a route throws answers 400 with its what(): a refused move (tx390::LimitError), a
// failed command, a missing or mistyped body member (nlohmann's json exceptions).
class RouteError : public std::runtime_error {
  public:
    RouteError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const noexcept { return status_; }

  private:
    int status_;
};

// An axis as the page shows it: the profile's name and unit when the profile names it, else
// "axis N" in counts, without soft limits.
struct AxisView {
    int number = 1;
    std::string name;
    std::string unit = "counts";
    double counts_per_unit = 1;
    std::optional<tx390::SoftLimits> limits;
    std::optional<double> max_velocity;  // unit/s
    const tx390::AxisProfile* profile = nullptr;

    double to_units(int64_t counts) const { return static_cast<double>(counts) / counts_per_unit; }
};

using Handler = std::function<json(const Call&)>;
using LiveField = std::function<json()>;

// What the server answers a route with.
struct Answer {
    int status = 200;
    std::string body;  // JSON text
};

// One console per running server: the board, the routes, who holds motion control and the
// live stream's events. Made by the server; features get it by reference.
class WebConsole {
  public:
    WebConsole(const tx390::Board& board, const WebOptions& options);
    ~WebConsole();
    WebConsole(const WebConsole&) = delete;
    WebConsole& operator=(const WebConsole&) = delete;

    const tx390::Board& board() const noexcept { return board_; }
    const tx390::Profile* profile() const noexcept { return board_.profile(); }
    const std::vector<AxisView>& axes() const noexcept { return axes_; }
    // How tx390 was started (the console's --raw and --timeout).
    const WebOptions& options() const noexcept { return options_; }
    // The axis shown as number; RouteError(400) when the page shows no such axis.
    const AxisView& axis(int number) const;

    // A POST route any page may call (reads, settings of the page itself).
    void post(const std::string& path, Handler handler);
    // A POST route that moves or sets the machine: only the page holding control is obeyed,
    // every other one gets 409 and nothing runs.
    void post_motion(const std::string& path, Handler handler);

    // A field of every live event ("state"), filled on the sampling thread at each tick.
    void add_live_field(const std::string& name, LiveField fill);
    // An event of the feature's own type on every open stream ("event: NAME"), from any thread.
    void broadcast(const std::string& event, const json& data);

    // Remembers that axis was set moving, so that the shutdown stops it.
    void moved(int axis);
    std::set<int> moved_axes() const;

    // Motion control: one page at a time holds it.
    bool holds_control(const std::string& client) const;
    std::string control_holder() const;
    void take_control(const std::string& client);

    // Called when a page's last stream closes: its control and anything it holds (a held
    // jog) end. Features that hold something for a page register here.
    void on_page_gone(std::function<void(const std::string& client)> callback);

    // Called once when the server begins to shut down (SIGINT, SIGTERM), after the cancel
    // request ended the waits and before the moved axes are stopped: a feature ends what it
    // runs (a held jog, a recording).
    void on_shutdown(std::function<void()> callback);
    // Keeps a feature's state alive as long as the console (its threads end with it).
    void own(std::shared_ptr<void> state) { owned_.push_back(std::move(state)); }

    // --- for the server ---
    // The shutdown: the features' callbacks, then every moved axis stopped.
    void shut_down();
    bool has_route(const std::string& path) const;
    Answer dispatch(const std::string& path, const std::string& client, const std::string& body);
    // The text of one live event (state of every axis and the features' fields), as JSON;
    // called from one thread (the stream's sampler).
    std::string live_event();
    // The first event a stream gets: the axes as the page shows them, the board, the client.
    std::string hello_event(const std::string& client) const;
    // A page opened (true) or closed (false) a stream; a page that opens one takes control
    // when nobody holds it or the holder has no stream open, and the last stream of a page
    // closing lets go of what it held.
    void page_stream(const std::string& client, bool opened);
    // Events published since seq (broadcasts), in order, and the newest seq.
    struct Event {
        uint64_t seq;
        std::string name;
        std::string data;
    };
    uint64_t events_since(uint64_t seq, std::vector<Event>& out) const;

  private:
    struct Route {
        Handler handler;
        bool motion;
    };
    // An axis's position at the last live event, for its velocity.
    struct Sampled {
        int32_t counts = 0;
        std::optional<std::chrono::steady_clock::time_point> time;
    };
    json axis_state(const AxisView& axis, Sampled& last) const;

    tx390::Board board_;
    WebOptions options_;
    std::vector<AxisView> axes_;
    std::map<std::string, Route> routes_;
    std::vector<std::pair<std::string, LiveField>> live_fields_;
    std::vector<std::function<void(const std::string&)>> page_gone_;
    std::vector<std::function<void()>> shutdown_;
    std::vector<std::shared_ptr<void>> owned_;

    mutable std::mutex mutex_;  // below
    std::string holder_;
    std::map<std::string, int> streams_;  // open streams per page
    std::set<int> moved_;
    std::vector<Event> events_;  // the latest broadcasts
    uint64_t next_seq_ = 1;
    std::vector<Sampled> sampled_;  // live_event()'s own (one sampling thread)
};

// A feature's registration, made by TX390_WEB_FEATURE at static initialisation; the server adds
// every registered feature to its console at start, in the order of their names.
struct Feature {
    Feature(const char* name, void (*add)(WebConsole&));
};
void add_features(WebConsole& console);

#define TX390_WEB_FEATURE(name, add)                            \
    static const ::tx390web::Feature tx390_web_feature_##name { \
#name, add                                              \
    }

}  // namespace tx390web
