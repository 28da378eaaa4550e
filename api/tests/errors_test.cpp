// The error category against the documented codes: docs/errors.md's table of every code and
// its text, which the library's axdrv_error_text gives too.
#include "tx390/errors.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace tx390 {
namespace {

// A page that cannot be opened gives an empty map, which the test below catches when it erases
// code 0.
std::map<int, std::string> documented_codes() {
    std::ifstream page(TX390_ERRORS_PAGE);
    // Only rows whose first cell is all digits match, so the table's heading and rule lines drop
    // out; the greedy second group keeps any bar inside the text.
    const std::regex row(R"(^\| (\d+) \| (.*) \|$)");
    std::map<int, std::string> codes;
    std::smatch m;
    for (std::string line; std::getline(page, line);)
        if (std::regex_match(line, m, row)) codes[std::stoi(m[1])] = m[2];
    return codes;
}

TEST(Errors, TheEnumHasEveryDocumentedCodeWithItsValue) {
    const Errc all[] = {Errc::checksum_mismatch,      Errc::ready_lost_in_transfer,
                        Errc::unknown_command_opcode, Errc::not_ready,
                        Errc::unknown_read_opcode,    Errc::select_not_ready,
                        Errc::axis_not_installed,     Errc::command_not_found,
                        Errc::value_out_of_range,     Errc::edge_search_canceled,
                        Errc::limit_before_reference, Errc::edge_search_without_axis,
                        Errc::wait_canceled};
    std::map<int, std::string> documented = documented_codes();
    // erase returns how many entries it removed, so this both proves 0 is listed and takes it out
    // before the sizes are compared.
    ASSERT_EQ(documented.erase(0), 1u) << "the page lists 0, no error";
    ASSERT_EQ(documented.size(), std::size(all)) << "one enumerator for each documented code";
    for (Errc code : all) {
        const int value = static_cast<int>(code);
        // Must stop the test here: documented[value] below would insert an empty text for a
        // missing code.
        ASSERT_EQ(documented.count(value), 1u) << value << " is no documented code";
        // The page writes a quote as \" inside the table.
        EXPECT_EQ(std::regex_replace(documented[value], std::regex(R"(\\")"), "\""),
                  std::error_code(code).message());
    }
}

TEST(Errors, TheCategoryNamesItselfAndComparesByCode) {
    // Compiles only while Errc is registered as an error code enum, with a make_error_code to
    // build from.
    const std::error_code ec = Errc::not_ready;
    EXPECT_STREQ(ec.category().name(), "tx390");
    EXPECT_EQ(ec.value(), 12);
    EXPECT_EQ(ec, Errc::not_ready);
    EXPECT_NE(ec, Errc::select_not_ready);
    EXPECT_EQ(error_category().message(7), "unknown error code");
    // The raw status 51 must become the matching enumerator, and what() joins call, number and
    // text in that order.
    const Error error(51, "get_pos(3)");
    EXPECT_EQ(error.code(), Errc::axis_not_installed);
    EXPECT_EQ(std::string(error.what()), "get_pos(3): error status 51: " +
                                             std::error_code(Errc::axis_not_installed).message());
    // An error_code of value 0 tests false, so code() alone does not show that this command
    // failed.
    const CommandFailed failed("1XY", "ERROR(translate): Command not found: 1XY", 0, "x");
    EXPECT_FALSE(failed.code()) << "no code: axdrv_a's failure";
}

}  // namespace
}  // namespace tx390
