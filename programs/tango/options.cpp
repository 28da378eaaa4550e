#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tx390/axdrv_version.h"

namespace tx390tango {
namespace {

const char kEndpointOption[] = "-ORBendPoint";
const char kTcpPrefix[] = "giop:tcp:";

// A whole decimal number in [low, high].
std::optional<long> number_in(const std::string& text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        return std::nullopt;
    return value;
}

// The endpoint with the loopback host where it names none ("giop:tcp::10000").
std::string with_host(const std::string& endpoint, const std::string& host) {
    if (endpoint.rfind(kTcpPrefix, 0) != 0)
        throw std::invalid_argument("tx390-tango: endpoint '" + endpoint +
                                    "' is not giop:tcp:HOST:PORT");
    const std::string rest = endpoint.substr(sizeof kTcpPrefix - 1);
    if (!rest.empty() && rest[0] != ':') return endpoint;  // a host was given: it is the user's
    return kTcpPrefix + host + rest;
}

struct OwnOption {
    const char* name;
    bool takes_value;
    const char* help;
};

const OwnOption kOwnOptions[] = {
    {"--profile", true, "stage profile (TOML): the board and the axes in their units"},
    {"--generation", true, "library generation c, b or a (default: the profile's, else c)"},
    {"--bus", true, "hw, sim or none (default: the profile's board, else TX390_BUS)"},
    {"--sim", true, "the simulated board's scenario, \"key=value;...\" (TX390_SIM)"},
    {"--trace", true, "append every port access to FILE (TX390_TRACE)"},
    {"--base", true, "base port of the board (decimal or 0x-hex)"},
    {"--port", true, "TCP port to serve on (without a database: required unless -ORBendPoint)"},
    {"--host", true,
     "address to listen on (default 127.0.0.1, this machine only; anything else serves other "
     "machines, unencrypted: see the README)"},
    {"--database", false, "take devices and properties from the Tango database (TANGO_HOST)"},
    {"--allow-command", false, "enable the board device's Command (raw text commands)"},
    {"--load-settings", false,
     "load the profile's chip settings (velocity, acceleration, gains, ...) at start, as "
     "tx390 settings load does"},
    {"--wait-bound", true,
     "ms a wait or edge search in Command may run before it is canceled (default 2000; keep it "
     "below the clients' timeout, 3000 ms by default)"},
    {"--help", false, "this text"},
    {"--version", false, "the version"},
};

bool set_option(ServerOptions& o, const std::string& name, const std::string& value,
                std::string& error) {
    auto in_set = [&](std::initializer_list<const char*> allowed) {
        for (const char* a : allowed)
            if (value == a) return true;
        error = name + " takes one of";
        for (const char* a : allowed) error += std::string(" ") + a;
        error += ", not '" + value + "'";
        return false;
    };
    auto ranged = [&](long low, long high) -> std::optional<long> {
        std::optional<long> n = number_in(value, low, high);
        if (!n)
            error = name + " takes a number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not '" + value + "'";
        return n;
    };
    if (name == "--profile") o.profile = value;
    else if (name == "--generation") { if (!in_set({"c", "b", "a"})) return false; o.generation = value; }
    else if (name == "--bus") { if (!in_set({"hw", "sim", "none"})) return false; o.bus = value; }
    else if (name == "--sim") o.sim = value;
    else if (name == "--trace") o.trace = value;
    else if (name == "--host") {
        if (value.empty() || value.find_first_of(": ") != std::string::npos) {
            error = "--host takes an IPv4 address or a host name, not '" + value + "'";
            return false;
        }
        o.host = value;
    } else if (name == "--base") { auto n = ranged(0, 65535); if (!n) return false; o.base = int(*n); }
    else if (name == "--port") { auto n = ranged(1, 65535); if (!n) return false; o.port = int(*n); }
    else if (name == "--wait-bound") { auto n = ranged(1, 3600000); if (!n) return false; o.wait_bound_ms = *n; }
    else if (name == "--database") o.database = true;
    else if (name == "--allow-command") o.allow_command = true;
    else if (name == "--load-settings") o.load_settings = true;
    return true;
}

ParseResult failed(std::string message) {
    return {std::nullopt, 2, "tx390-tango: " + message + " (--help shows the usage)"};
}

}  // namespace

std::string usage() {
    std::string text =
        "tx390-tango " AXDRV_VERSION_STRING
        ": the TX-390 board as Tango Controls devices.\n\n"
        "usage: tx390-tango INSTANCE [options] [Tango's options]\n\n"
        "Without a database (the default) the devices are " +
        std::string(kAxisDevicePrefix) + "N (one per axis of the profile, or every axis the " +
        "board drives) and " + kBoardDevice +
        ", reached as tango://HOST:PORT/NAME#dbase=no.\n\noptions:\n";
    for (const OwnOption& o : kOwnOptions)
        text += "  " + std::string(o.name) + (o.takes_value ? " VALUE" : "") + "\n      " +
                o.help + "\n";
    text +=
        "\nAny other option is Tango's (-v4, -ORBendPoint giop:tcp:HOST:PORT, ...); an "
        "endpoint without a host listens on 127.0.0.1 only.\n";
    return text;
}

ParseResult parse_options(const std::vector<std::string>& args) {
    ServerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "-h" || arg == "--help") return {std::nullopt, 0, usage()};
        if (arg == "--version") return {std::nullopt, 0, "tx390-tango " AXDRV_VERSION_STRING "\n"};
        if (arg.rfind("--", 0) == 0) {
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const OwnOption* own = nullptr;
            for (const OwnOption& c : kOwnOptions)
                if (name == c.name) own = &c;
            if (own == nullptr) return failed("unknown option " + name);
            std::string value;
            if (own->takes_value) {
                if (equals != std::string::npos) value = arg.substr(equals + 1);
                else if (i + 1 < args.size()) value = args[++i];
                else return failed(name + " needs a value");
            } else if (equals != std::string::npos) {
                return failed(name + " takes no value");
            }
            std::string error;
            if (!set_option(o, name, value, error)) return failed(error);
        } else if (arg == "-nodb" || arg == "-dlist" || arg.rfind("-file=", 0) == 0) {
            return failed(arg + " is the server's to choose: it runs without a database unless "
                                "--database is given");
        } else if (arg.rfind("-", 0) == 0 || !o.tango.empty()) {
            o.tango.push_back(arg);
        } else if (o.instance.empty()) {
            o.instance = arg;
        } else {
            o.tango.push_back(arg);
        }
    }
    if (o.instance.empty()) return failed("no INSTANCE given");
    bool endpoint = false;
    for (const std::string& t : o.tango) endpoint = endpoint || t == kEndpointOption;
    if (endpoint && o.port) return failed("give --port or -ORBendPoint, not both");
    if (o.load_settings && o.profile.empty())
        return failed("--load-settings loads a profile's settings: give --profile FILE");
    if (!o.database && !o.port && !endpoint)
        return failed("without a database the server needs a port: give --port PORT");
    return {std::move(o), 0, ""};
}

std::string axis_device_name(int axis) {
    return kAxisDevicePrefix + std::to_string(axis);
}

std::vector<std::string> tango_arguments(const ServerOptions& options,
                                         const std::vector<std::string>& axis_devices) {
    const std::string host = options.host.empty() ? kLoopback : options.host;
    std::vector<std::string> args{options.instance};
    if (!options.database) {
        // Each device with its class: CLASS::NAME,...
        std::string list;
        for (const std::string& d : axis_devices) list += std::string(kAxisClass) + "::" + d + ",";
        list += std::string(kBoardClass) + "::" + kBoardDevice;
        args.insert(args.end(), {"-nodb", "-dlist", list});
    }
    bool endpoint = false;
    for (size_t i = 0; i < options.tango.size(); ++i) {
        args.push_back(options.tango[i]);
        if (options.tango[i] == kEndpointOption && i + 1 < options.tango.size()) {
            args.push_back(with_host(options.tango[++i], host));
            endpoint = true;
        }
    }
    if (!endpoint) {
        // Without a port (a database records the one the system picks) the port is left empty.
        const std::string port = options.port ? std::to_string(*options.port) : "";
        args.insert(args.begin() + 1, {kEndpointOption, kTcpPrefix + host + ":" + port});
    }
    return args;
}

}  // namespace tx390tango
