/*
 * Turns the command line into ServerOptions, and those into the arguments Tango is started with.
 * parse_options() hands each argument starting with "--" to take_own(), which looks it up in
 * kOwnOptions and runs that row's Setter; other options are collected for Tango in their order.
 * Rules that span several options are checked once all arguments are read. tango_arguments() then
 * adds the device list when there is no database, and an endpoint with a host, the loopback unless
 * --host names another. The table also supplies the usage text, so the two stay in step.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "tx390/axdrv_version.h"
#include "tx390/generation_names.hpp"

namespace tx390tango {
namespace {

const char kEndpointOption[] = "-ORBendPoint";
const char kTcpPrefix[] = "giop:tcp:";

// A whole decimal number in [low, high].
std::optional<long> number_in(const std::string& text, long low, long high) {
    char* end = nullptr;
    // strtol reports overflow only through errno and never resets it, so an old error would refuse
    // a good number.
    errno = 0;
    // Base 0 reads a 0x prefix as hex, which --base offers: 0x10 gives 16. A leading 0 means
    // octal, so 010 gives 8.
    const long value = std::strtol(text.c_str(), &end, 0);
    // strtol stops at the first character it cannot use, so "80x" leaves end at the x and is
    // refused rather than read as 80.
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

// Sets an option's value; answers why it is refused, "" when taken.
using Setter = std::function<std::string(ServerOptions&, const std::string& value)>;

Setter text(std::string ServerOptions::*member) {
    // Captures the member pointer by value, because the Setter lives on in kOwnOptions after this
    // function returns.
    return [member](ServerOptions& o, const std::string& value) {
        o.*member = value;
        return std::string();
    };
}

Setter one_of(std::string ServerOptions::*member, std::vector<std::string> allowed) {
    return [member, allowed](ServerOptions& o, const std::string& value) {
        // The list of choices is built while searching and is used only if none matches: "takes
        // one of hw sim none, not 'usb'". take_own() puts the option's name in front.
        std::string error = "takes one of";
        for (const std::string& a : allowed) {
            if (value == a) {
                o.*member = value;
                return std::string();
            }
            error += " " + a;
        }
        return error + ", not '" + value + "'";
    };
}

// A template, so that the same check can fill members of different types, such as the optional
// port, which stays unset until its option is given.
template <typename Member>
Setter number(Member ServerOptions::*member, long low, long high) {
    return [member, low, high](ServerOptions& o, const std::string& value) {
        const std::optional<long> n = number_in(value, low, high);
        if (!n)
            return "takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not '" + value + "'";
        // The cast loses nothing as long as the bounds in the table fit an int.
        o.*member = static_cast<int>(*n);
        return std::string();
    };
}

Setter flag(bool ServerOptions::*member) {
    // The value is ignored: take_own() has already refused one for an option whose value name is
    // nullptr.
    return [member](ServerOptions& o, const std::string&) {
        o.*member = true;
        return std::string();
    };
}

Setter host() {
    return [](ServerOptions& o, const std::string& value) {
        // The host is placed between colons in giop:tcp:HOST:PORT, so a colon inside it would
        // shift the port; this also excludes IPv6 addresses.
        if (value.empty() || value.find_first_of(": ") != std::string::npos)
            return "takes an IPv4 address or a host name, not '" + value + "'";
        o.host = value;
        return std::string();
    };
}

struct OwnOption {
    const char* name;
    const char* value;  // its value's name in the usage; nullptr: it takes none
    std::string help;
    Setter set;  // empty: --help and --version, which end the parse
};

// Every generation's letter, newest first.
std::vector<std::string> generation_names() {
    // Held in a variable so that begin() and end() below belong to the same vector.
    const std::vector<std::string_view> letters = tx390::generation_letters();
    return {letters.begin(), letters.end()};
}

// The usage prints the rows in this order. A row with a value name makes take_own() require a
// value; nullptr makes it refuse one. --help and --version have no Setter, so parse_options() must
// answer them before take_own() could call it.
const OwnOption kOwnOptions[] = {
    {"--profile", "FILE", "stage profile (TOML): the board and the axes in their units",
     text(&ServerOptions::profile)},
    {"--generation", "G",
     "library generation " + tx390::listed(generation_names()) + " (default: the profile's, else " +
         std::string(tx390::letter_text(tx390::kNewestGeneration)) + ")",
     one_of(&ServerOptions::generation, generation_names())},
    {"--bus", "BUS", "hw, sim or none (default: TX390_BUS, else the profile's board)",
     one_of(&ServerOptions::bus, {"hw", "sim", "none"})},
    {"--sim", "SCENARIO", "the simulated board's scenario, \"key=value;...\" (TX390_SIM)",
     text(&ServerOptions::sim)},
    {"--trace", "FILE", "append every port access to FILE (TX390_TRACE)",
     text(&ServerOptions::trace)},
    {"--base", "PORT", "base port of the board (decimal or 0x-hex)",
     number(&ServerOptions::base, 0, 65535)},
    {"--port", "PORT", "TCP port to serve on (without a database: required unless -ORBendPoint)",
     number(&ServerOptions::port, 1, 65535)},
    {"--host", "ADDRESS",
     "address to listen on (default 127.0.0.1, this machine only; anything else serves other "
     "machines, unencrypted: see the README)",
     host()},
    {"--database", nullptr, "take devices and properties from the Tango database (TANGO_HOST)",
     flag(&ServerOptions::database)},
    {"--allow-command", nullptr, "enable the board device's Command (raw text commands)",
     flag(&ServerOptions::allow_command)},
    {"--load-settings", nullptr,
     "load the profile's chip settings (velocity, acceleration, gains, ...) at start, as "
     "tx390 settings load does",
     flag(&ServerOptions::load_settings)},
    {"--wait-bound", "MS",
     "ms a wait or edge search in Command may run before it is canceled (default 2000; keep it "
     "below the clients' timeout, 3000 ms by default)",
     number(&ServerOptions::wait_bound_ms, 1, 3600000)},
    {"--event-period", "MS",
     "ms between the reads of the axes whose changes are pushed as change events of Position, "
     "State and Moving (default 50; 0: no change events)",
     number(&ServerOptions::event_period_ms, 0, 60000)},
    {"--help", nullptr, "this text", {}},
    {"--version", nullptr, "the version", {}},
};

ParseResult failed(std::string message) {
    // No options and exit code 2: main prints the message to stderr and ends with that code.
    return {std::nullopt, 2, "tx390-tango: " + message + " (--help shows the usage)"};
}

// The text in lines of at most 80 characters, each after the indent.
std::string wrapped(const std::string& text, const std::string& indent) {
    constexpr size_t kWidth = 80;
    std::string out, line = indent;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(' ', begin);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(begin, end - begin);
        // The 1 is the space before the word: a line of 70 characters and a word of 10 make 81, so
        // the word starts a new line. A line holding only its indent takes any word, so one too
        // long for the width stands whole on its own line.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
        // Steps over the space; after the last word this lies beyond the text and ends the loop.
        begin = end + 1;
    }
    // The last line is still pending here, so even an empty text gives one line with just the
    // indent.
    return out + line + "\n";
}

// Takes the option of ours at args[i] (and its value, i then moved past it); answers why it is
// refused, "" when taken.
std::string take_own(ServerOptions& o, const std::vector<std::string>& args, size_t& i) {
    const std::string& arg = args[i];
    // Only the first "=" splits, so "--sim=a=1;b=2" gives the name "--sim" and the value
    // "a=1;b=2". Without one, find returns npos and substr takes the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OwnOption* own = nullptr;
    for (const OwnOption& c : kOwnOptions)
        if (name == c.name) own = &c;
    if (own == nullptr) return "unknown option " + name;
    std::string value;
    if (own->value != nullptr) {
        // "--bus=" counts as a value given, an empty one, and is left to the Setter to judge.
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return name + " needs a value";
    } else if (equals != std::string::npos) {
        // Also catches "--help=x" and "--version=x", which parse_options() does not match, before
        // their empty Setter would be called.
        return name + " takes no value";
    }
    const std::string error = own->set(o, value);
    return error.empty() ? "" : name + " " + error;
}

}  // namespace

std::string usage() {
    std::string text = "tx390-tango " AXDRV_VERSION_STRING
                       ": the TX-390 board as Tango Controls devices.\n\n"
                       "usage: tx390-tango INSTANCE [options] [Tango's options]\n\n";
    text += wrapped("Without a database (the default) the devices are " +
                        std::string(kAxisDevicePrefix) +
                        "N, one per axis of the profile (or every axis the board drives), and " +
                        kBoardDevice + ", reached as tango://HOST:PORT/NAME#dbase=no.",
                    "") +
            "\noptions:\n";
    // Each option gets a line with its value's name, if it has one, then its help wrapped under a
    // deeper indent.
    for (const OwnOption& o : kOwnOptions)
        text += "  " + std::string(o.name) + (o.value ? std::string(" ") + o.value : "") + "\n" +
                wrapped(o.help, "      ");
    text += "\n" + wrapped(
                       "Any other option is Tango's (-v4, -ORBendPoint giop:tcp:HOST:PORT, "
                       "...); an endpoint without a host listens on 127.0.0.1 only. SIGINT "
                       "and SIGTERM stop every axis and end the server.",
                       "");
    return text;
}

ParseResult parse_options(const std::vector<std::string>& args) {
    ServerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Answered as soon as it is reached, so the checks after the loop do not apply; an
        // argument refused earlier still wins.
        if (arg == "-h" || arg == "--help") return {std::nullopt, 0, usage()};
        if (arg == "--version") return {std::nullopt, 0, "tx390-tango " AXDRV_VERSION_STRING "\n"};
        if (arg.rfind("--", 0) == 0) {
            if (std::string error = take_own(o, args, i); !error.empty()) return failed(error);
        } else if (arg == "-nodb" || arg == "-dlist" || arg.rfind("-file=", 0) == 0) {
            return failed(arg +
                          " is the server's to choose: it runs without a database unless "
                          "--database is given");
        } else if (arg.rfind("-", 0) == 0 || !o.tango.empty()) {
            o.tango.push_back(arg);
        } else if (o.instance.empty()) {
            o.instance = arg;
        } else {
            // A second bare word goes to Tango too, and from then on the branch above takes the
            // rest.
            o.tango.push_back(arg);
        }
    }
    // These checks wait until the loop is done because the options may come in any order.
    if (o.instance.empty()) return failed("no INSTANCE given");
    bool endpoint = false;
    for (const std::string& t : o.tango) endpoint = endpoint || t == kEndpointOption;
    if (endpoint && o.port) return failed("give --port or -ORBendPoint, not both");
    if (o.load_settings && o.profile.empty())
        return failed("--load-settings loads a profile's settings: give --profile FILE");
    // With a database the port may stay open, since clients can look up the address there.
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
        // Each axis entry can end in a comma because the board's entry always follows; with no
        // axes the list is the board alone.
        for (const std::string& d : axis_devices) list += std::string(kAxisClass) + "::" + d + ",";
        list += std::string(kBoardClass) + "::" + kBoardDevice;
        args.insert(args.end(), {"-nodb", "-dlist", list});
    }
    bool endpoint = false;
    for (size_t i = 0; i < options.tango.size(); ++i) {
        args.push_back(options.tango[i]);
        if (options.tango[i] == kEndpointOption && i + 1 < options.tango.size()) {
            // ++i takes the endpoint along with its option, so the loop does not add it a second
            // time. with_host() throws if it is not a giop:tcp endpoint.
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
