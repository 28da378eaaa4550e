// tx390-tango's command line: its own options (--name VALUE, --name=VALUE) and Tango's, which
// pass through, with the endpoint made loopback unless a host is given.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tx390tango {

// The devices' names without a database; with one they come from it.
inline constexpr const char* kAxisDevicePrefix = "tx390/axis/";
inline constexpr const char* kBoardDevice = "tx390/board/1";
inline constexpr const char* kAxisClass = "TX390Axis";
inline constexpr const char* kBoardClass = "TX390Board";
// Where the server listens when no host is given: this machine only.
inline constexpr const char* kLoopback = "127.0.0.1";

struct ServerOptions {
    std::string instance;
    std::string profile;
    std::string generation;  // a generation's letter; empty: the profile's, else the newest
    std::string bus;         // "hw", "sim", "none"; empty: the profile's or TX390_BUS
    std::string sim, trace;
    std::optional<int> base;
    std::optional<int> port;
    std::string host;  // empty: loopback
    bool database = false;
    bool allow_command = false;
    bool load_settings = false;
    long wait_bound_ms = 2000;
    int event_period_ms = 50;        // 0: no change events
    std::vector<std::string> tango;  // Tango's own options, as given
};

struct ParseResult {
    std::optional<ServerOptions> options;  // unset: nothing to run (help, version, an error)
    int exit_code = 0;
    std::string message;  // for stdout (exit 0) or stderr
};

ParseResult parse_options(const std::vector<std::string>& args);

// The arguments for Tango::Util::init after the program's name: the instance, -nodb and
// -dlist without a database (each axis device and the board device with its class), the endpoint,
// Tango's options. Throws std::invalid_argument for an endpoint it cannot read.
std::vector<std::string> tango_arguments(const ServerOptions& options,
                                         const std::vector<std::string>& axis_devices);

std::string axis_device_name(int axis);

// The usage text of --help.
std::string usage();

}  // namespace tx390tango
