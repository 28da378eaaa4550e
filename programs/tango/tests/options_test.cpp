// tx390-tango's command line: what reaches Tango, the endpoint on loopback unless a host is
// given, and the lines refused.
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace tx390tango {
namespace {

// Splits at whitespace only, without quoting, so an argument in a case's line cannot contain a
// space. An empty line gives no arguments at all.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The value that follows an option in Tango's arguments, "" when the option is absent.
std::string after(const std::vector<std::string>& args, const std::string& option) {
    auto it = std::find(args.begin(), args.end(), option);
    // An option that ends the list has no value either and gives "" too. The test for end() must
    // come first, as it + 1 is not valid there.
    return it == args.end() || it + 1 == args.end() ? "" : *(it + 1);
}

const std::vector<std::string> kTwoAxes{"tx390/axis/1", "tx390/axis/2"};

struct EndpointCase {
    const char* line;
    const char* endpoint;  // what Tango is given
};

class Endpoint : public testing::TestWithParam<EndpointCase> {};

TEST_P(Endpoint, IsLoopbackUnlessAHostIsGiven) {
    const ParseResult parsed = parse_options(words(GetParam().line));
    // ASSERT leaves the test here when the line was refused; going on would dereference an empty
    // optional.
    ASSERT_TRUE(parsed.options) << parsed.message;
    const std::vector<std::string> args = tango_arguments(*parsed.options, kTwoAxes);
    EXPECT_EQ(after(args, "-ORBendPoint"), GetParam().endpoint);
    // after() sees just the first -ORBendPoint, so the count proves that an endpoint given by the
    // user is replaced and not passed a second time.
    EXPECT_EQ(std::count(args.begin(), args.end(), "-ORBendPoint"), 1);
    // The instance has to come before every option.
    EXPECT_EQ(args[0], "lab");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Endpoint,
    testing::Values(
        EndpointCase{"lab --port 10390", "giop:tcp:127.0.0.1:10390"},
        EndpointCase{"lab -ORBendPoint giop:tcp::10390", "giop:tcp:127.0.0.1:10390"},
        EndpointCase{"lab -ORBendPoint giop:tcp:192.0.2.7:10390", "giop:tcp:192.0.2.7:10390"},
        EndpointCase{"lab --host 0.0.0.0 --port 10390", "giop:tcp:0.0.0.0:10390"},
        EndpointCase{"lab --host=stagepc -ORBendPoint giop:tcp::10390", "giop:tcp:stagepc:10390"},
        // A database records the port the system picks.
        EndpointCase{"lab --database", "giop:tcp:127.0.0.1:"}));

// The expected list joins class and device with "::" and the entries with commas, the axes in the
// order given and the board last. class_factory adds the axis class and the board class in that
// same order.
TEST(TangoArguments, WithoutADatabaseEveryDeviceIsNamedWithItsClass) {
    const ParseResult parsed = parse_options(words("lab --port 10390 -v4"));
    ASSERT_TRUE(parsed.options);
    const std::vector<std::string> args = tango_arguments(*parsed.options, kTwoAxes);
    EXPECT_NE(std::find(args.begin(), args.end(), "-nodb"), args.end());
    EXPECT_EQ(after(args, "-dlist"),
              "TX390Axis::tx390/axis/1,TX390Axis::tx390/axis/2,TX390Board::tx390/board/1");
    EXPECT_EQ(args.back(), "-v4");  // Tango's own options pass through
}

// This line also shows that --database lifts the need for a port: "lab" alone is refused.
TEST(TangoArguments, WithADatabaseTheDevicesAreItsToGive) {
    const ParseResult parsed = parse_options(words("lab --database"));
    ASSERT_TRUE(parsed.options);
    const std::vector<std::string> args = tango_arguments(*parsed.options, kTwoAxes);
    EXPECT_EQ(std::find(args.begin(), args.end(), "-nodb"), args.end());
    EXPECT_EQ(std::find(args.begin(), args.end(), "-dlist"), args.end());
}

// Parsing accepts this line, because the endpoint is not read until tango_arguments builds the
// list. The refusal is therefore an exception there and not a message in ParseResult, so a caller
// has to handle both.
TEST(TangoArguments, AnEndpointThatIsNotTcpIsRefused) {
    const ParseResult parsed = parse_options(words("lab -ORBendPoint giop:udp::10390"));
    ASSERT_TRUE(parsed.options);
    EXPECT_THROW(tango_arguments(*parsed.options, kTwoAxes), std::invalid_argument);
}

// Gives each option a value other than its default, so one that is parsed but not stored shows up.
// The base is written in hexadecimal, and an event period of 0 is valid although a wait bound of 0
// is refused.
TEST(ParseOptions, TakesItsOwnOptions) {
    const ParseResult parsed = parse_options(words(
        "lab --profile s.toml --generation b --bus sim --sim mode=realtime --trace t --base 0x300 "
        "--port 1 --allow-command --load-settings --wait-bound 1500 --event-period 0"));
    ASSERT_TRUE(parsed.options) << parsed.message;
    const ServerOptions& o = *parsed.options;
    EXPECT_EQ(o.instance, "lab");
    EXPECT_EQ(o.profile, "s.toml");
    EXPECT_EQ(o.generation, "b");
    EXPECT_EQ(o.bus, "sim");
    EXPECT_EQ(o.sim, "mode=realtime");
    EXPECT_EQ(o.trace, "t");
    EXPECT_EQ(o.base, 0x300);
    EXPECT_EQ(o.port, 1);
    EXPECT_TRUE(o.allow_command);
    EXPECT_TRUE(o.load_settings);
    EXPECT_EQ(o.wait_bound_ms, 1500);
    EXPECT_EQ(o.event_period_ms, 0);
    // None of the server's own options may leak into the list handed to Tango.
    EXPECT_TRUE(o.tango.empty());
}

// The default bound of 2000 ms leaves a second of the client's 3000 ms for canceling the wait and
// sending the answer. With a default of 3000 or more the client could give up before it learns why
// the command failed.
TEST(ParseOptions, CommandIsDisabledAndWaitsBoundedBelowTheClientTimeoutByDefault) {
    const ParseResult parsed = parse_options(words("lab --port 1"));
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->allow_command);
    EXPECT_LT(parsed.options->wait_bound_ms, 3000);  // Tango's clients wait 3000 ms
}

struct RefusedCase {
    const char* line;
    // A fragment looked for anywhere in the message, so the wording around it may change without
    // breaking the case.
    const char* says;
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithUsageStatusAndWhy) {
    const ParseResult parsed = parse_options(words(GetParam().line));
    EXPECT_FALSE(parsed.options);
    // Status 2 tells a refused line from help and version, which also leave options unset but end
    // with 0.
    EXPECT_EQ(parsed.exit_code, 2);
    EXPECT_NE(parsed.message.find(GetParam().says), std::string::npos) << parsed.message;
}

// In "--port 1" the 1 is the port's value, so no word is left for the instance. Numbers must be
// read to their end: 12ab is refused, not taken as 12. -nodb and -dlist are refused because
// tango_arguments writes them itself, and --port together with an endpoint because both would set
// the port.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    testing::Values(RefusedCase{"", "no INSTANCE"}, RefusedCase{"--port 1", "no INSTANCE"},
                    RefusedCase{"lab", "needs a port"},
                    RefusedCase{"lab --port 1 -nodb", "-nodb is the server's"},
                    RefusedCase{"lab --port 1 -dlist a/b/c", "-dlist is the server's"},
                    RefusedCase{"lab --port 1 -ORBendPoint giop:tcp::2", "not both"},
                    RefusedCase{"lab --port 0", "--port takes a number from 1 to 65535"},
                    RefusedCase{"lab --port 70000", "--port takes"},
                    RefusedCase{"lab --port 12ab", "--port takes"},
                    RefusedCase{"lab --port", "--port needs a value"},
                    RefusedCase{"lab --port 1 --bus pci", "--bus takes one of hw sim none"},
                    RefusedCase{"lab --port 1 --host 1.2.3.4:5", "--host takes"},
                    RefusedCase{"lab --port 1 --load-settings", "give --profile"},
                    RefusedCase{"lab --port 1 --allow-command=yes", "takes no value"},
                    RefusedCase{"lab --port 1 --wait-bound 0", "--wait-bound takes"},
                    RefusedCase{"lab --port 1 --frobnicate", "unknown option --frobnicate"}));

// "lab -h" has no port, which would be refused otherwise, so a request for help has to win over
// the checks for a complete command line.
TEST(ParseOptions, HelpAndVersionEndWithStatusZero) {
    for (const char* line : {"--help", "lab -h", "--version"}) {
        const ParseResult parsed = parse_options(words(line));
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.exit_code, 0);
        EXPECT_NE(parsed.message.find("tx390-tango"), std::string::npos);
    }
    // Ties the usage text to the constant, so renaming the board device without updating the help
    // fails here.
    EXPECT_NE(usage().find(kBoardDevice), std::string::npos);
}

}  // namespace
}  // namespace tx390tango
