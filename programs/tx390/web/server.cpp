// The console's HTTP side: loopback only, the gate before every route, the page's files, the
// event streams at 50 Hz and the POST routes of the features; the shutdown on SIGINT/SIGTERM.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets.h"
#include "gate.h"
#include "web.h"
#include "web_console.h"

namespace tx390web {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(20);  // 50 Hz
// One stream per page (the page closes it when hidden); more are refused with 503, so that
// the streams, each of which holds a worker for its life, leave workers to the requests.
constexpr int kMaxStreams = 8;
constexpr int kRequestWorkers = 8;
constexpr size_t kMaxBody = 64 * 1024;
constexpr const char* kTokenHeader = "X-TX390-Token";
constexpr const char* kClientHeader = "X-TX390-Client";
constexpr const char* kTokenMark = "%TOKEN%";

const httplib::Headers kSecurityHeaders = {
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; base-uri 'none'; "
     "form-action 'none'; frame-ancestors 'none'"},
};

const char* refusal_text(int status) {
    switch (status) {
        case 401:
            return "the token is missing or wrong";
        case 403:
            return "a foreign Host or Origin";
        case 404:
            return "no such path";
        case 405:
            return "method not allowed here";
        case 415:
            return "the body must be application/json";
        default:
            return "refused";
    }
}

// A client id names one page load (the page makes it); letters, digits and '-'.
bool valid_client(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

std::optional<std::string_view> single_header(const httplib::Request& request, const char* key,
                                              std::string& keep) {
    const size_t count = request.get_header_value_count(key);
    if (count == 0) return std::nullopt;
    // Two of a header the gate reads is refused as a foreign one (an empty value).
    keep = count == 1 ? request.get_header_value(key) : std::string();
    return keep;
}

// The newest live event, sampled on one thread for every stream; it samples only while a
// stream is open.
class Ticker {
  public:
    explicit Ticker(WebConsole& console) : console_(console), thread_([this] { run(); }) {}
    ~Ticker() {
        stop();
        thread_.join();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }
    void stream(bool opened) {
        {
            std::lock_guard lock(mutex_);
            streams_ += opened ? 1 : -1;
        }
        changed_.notify_all();
    }
    // Waits for an event newer than seq; false when stopping.
    bool next(uint64_t& seq, std::string& text) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || seq_ > seq; });
        if (stopping_) return false;
        seq = seq_;
        text = text_;
        return true;
    }

  private:
    void run() {
        auto due = Clock::now();
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (streams_ == 0) {
                changed_.wait(lock, [&] { return stopping_ || streams_ > 0; });
                due = Clock::now();
                continue;
            }
            lock.unlock();
            std::string text = console_.live_event();
            lock.lock();
            text_ = std::move(text);
            ++seq_;
            changed_.notify_all();
            due += kTick;
            // A late tick (a slow bus) comes at once, and the next ones keep the rate.
            if (due < Clock::now()) due = Clock::now();
            changed_.wait_until(lock, due, [&] { return stopping_; });
        }
    }

    WebConsole& console_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int streams_ = 0;
    uint64_t seq_ = 0;
    std::string text_;
    std::thread thread_;
};

void write_event(httplib::DataSink& sink, const std::string& name, const std::string& data) {
    std::string text;
    text.reserve(data.size() + name.size() + 16);
    if (!name.empty()) text += "event: " + name + "\n";
    text += "data: " + data + "\n\n";
    sink.write(text.data(), text.size());
}

class Server {
  public:
    Server(const tx390::Board& board, const WebOptions& options)
        : console_(board, options), ticker_(console_), token_(random_token()) {
        add_features(console_);
        http_.new_task_queue = [] {
            return new httplib::ThreadPool(kMaxStreams + kRequestWorkers);
        };
        // A page left open would hold stop() for the default 5 s of keep-alive.
        http_.set_keep_alive_timeout(1);
        // The requests are small JSON objects.
        http_.set_payload_max_length(kMaxBody);
        // httplib's default is SO_REUSEPORT, with which a second server of the same user binds
        // the same port and the kernel shares the connections out between the two. The port is
        // this server's alone; SO_REUSEADDR only lets it bind again past a closed one's
        // TIME_WAIT.
        http_.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        http_.set_default_headers(kSecurityHeaders);
        http_.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response) {
                return gate(request, response);
            });
        http_.Get("/", [this](const httplib::Request&, httplib::Response& response) {
            serve_page(response);
        });
        http_.Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
            serve_events(request, response);
        });
        http_.Get(R"(/([A-Za-z0-9_.-]+))", [this](const httplib::Request& request,
                                                  httplib::Response& response) {
            const Asset* asset = find_asset(request.matches[1].str());
            if (asset == nullptr) {  // the gate lets none through; this stays safe without it
                response.status = 404;
                return;
            }
            if (asset->path == std::string_view("index.html")) return serve_page(response);
            response.set_content(reinterpret_cast<const char*>(asset->data), asset->size,
                                 asset->type);
        });
        http_.Post(R"(/api/.+)",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       serve_route(request, response);
                   });
    }

    // The port, or -1 when it cannot be had.
    int bind(std::optional<int> port) {
        if (!port) return port_ = http_.bind_to_any_port("127.0.0.1");
        return port_ = http_.bind_to_port("127.0.0.1", *port) ? *port : -1;
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/?t=" + token_;
    }
    // Until shut_down(); false when it stopped otherwise (the socket failed).
    bool listen() { return http_.listen_after_bind() || stopping_; }

    // From the signal thread: the waits end, the features end what they run, the moved axes
    // stop, the streams end and the server stops.
    void shut_down() {
        stopping_ = true;
        console_.board().cancel();
        console_.shut_down();
        // A wait that a request began between the first cancel and stopping_ saw no request:
        // it ends now, or when its axis comes to rest.
        console_.board().cancel();
        ticker_.stop();
        http_.stop();
    }

  private:
    PathKind kind_of(const std::string& path) const {
        if (path == "/" || path == "/events" ||
            (path.size() > 1 && find_asset(std::string_view(path).substr(1)) != nullptr))
            return PathKind::page;
        if (console_.has_route(path)) return PathKind::route;
        return PathKind::unknown;
    }

    httplib::Server::HandlerResponse gate(const httplib::Request& request,
                                          httplib::Response& response) {
        std::string host, origin, type, header_token;
        std::string query_token = request.get_param_value("t");
        GateRequest checked;
        checked.method = request.method;
        checked.kind = kind_of(request.path);
        checked.host = single_header(request, "Host", host);
        checked.origin = single_header(request, "Origin", origin);
        checked.content_type = single_header(request, "Content-Type", type);
        checked.header_token = single_header(request, kTokenHeader, header_token);
        if (request.get_param_value_count("t") == 1) checked.query_token = query_token;
        const int status = gate_status(checked, token_, port_);
        if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
        response.status = status;
        response.set_content(std::string("{\"error\":\"") + refusal_text(status) + "\"}",
                             "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }

    void serve_page(httplib::Response& response) const {
        const Asset* page = find_asset("index.html");
        std::string text(reinterpret_cast<const char*>(page->data), page->size);
        // The page's own files carry the token in their URLs, as the page itself did.
        for (size_t at = text.find(kTokenMark); at != std::string::npos;
             at = text.find(kTokenMark, at + token_.size()))
            text.replace(at, std::string_view(kTokenMark).size(), token_);
        response.set_content(text, page->type);
    }

    void serve_route(const httplib::Request& request, httplib::Response& response) {
        const std::string client = request.get_header_value(kClientHeader);
        Answer answer;
        if (stopping_) {
            answer = {503, "{\"error\":\"the console is shutting down\"}"};
        } else if (!valid_client(client)) {
            answer = {400, "{\"error\":\"no valid X-TX390-Client header\"}"};
        } else {
            answer = console_.dispatch(request.path, client, request.body);
        }
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    }

    void serve_events(const httplib::Request& request, httplib::Response& response) {
        const std::string client = request.get_param_value("c");
        if (!valid_client(client)) {
            response.status = 400;
            response.set_content("{\"error\":\"no valid client id (c)\"}", "application/json");
            return;
        }
        if (streams_.fetch_add(1) >= kMaxStreams) {
            streams_.fetch_sub(1);
            response.status = 503;
            response.set_content("{\"error\":\"too many event streams\"}", "application/json");
            return;
        }
        console_.page_stream(client, true);
        ticker_.stream(true);
        struct Stream {
            bool greeted = false;
            uint64_t tick = 0, broadcast = 0;
        };
        auto stream = std::make_shared<Stream>();
        stream->broadcast = [&] {
            std::vector<WebConsole::Event> none;
            return console_.events_since(UINT64_MAX, none);
        }();
        response.set_header("X-Accel-Buffering", "no");
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, client, stream](size_t, httplib::DataSink& sink) {
                if (!stream->greeted) {
                    write_event(sink, "hello", console_.hello_event(client));
                    stream->greeted = true;
                }
                std::string text;
                if (!ticker_.next(stream->tick, text)) {
                    sink.done();
                    return true;
                }
                std::vector<WebConsole::Event> events;
                stream->broadcast = console_.events_since(stream->broadcast, events);
                for (const WebConsole::Event& event : events)
                    write_event(sink, event.name, event.data);
                write_event(sink, "state", text);
                return sink.is_writable();
            },
            [this, client](bool) {
                ticker_.stream(false);
                console_.page_stream(client, false);
                streams_.fetch_sub(1);
            });
    }

    WebConsole console_;
    Ticker ticker_;
    httplib::Server http_;
    std::string token_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> streams_{0};
};

}  // namespace

void block_shutdown_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int run_web(const tx390::Board& board, const WebOptions& options) {
    Server server(board, options);
    if (server.bind(options.port) < 0) {
        std::fprintf(stderr, "tx390: web: cannot listen on 127.0.0.1 port %d\n",
                     options.port.value_or(0));
        return 4;
    }
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    std::atomic<bool> listening{true};
    int taken = 0;
    std::thread signals([&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        while (sigwait(&set, &taken) != 0) {
        }
        // A signal sent by the failed listen below ends nothing but this thread.
        if (listening) server.shut_down();
    });
    const bool listened = server.listen();
    if (!listened) {
        listening = false;
        std::fprintf(stderr, "tx390: web: the server stopped listening\n");
        pthread_kill(signals.native_handle(), SIGTERM);
    }
    signals.join();
    return listened ? 128 + taken : 4;
}

}  // namespace tx390web
