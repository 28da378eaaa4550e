// How tx390 reads a text command line: the axis and the mnemonic as the library's front end
// splits them, what a canceled wait stops, and which axes a line sets moving.
#include "tx390/text_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tx390 {
namespace {

TEST(SplitLine, AsTheFrontEndSplitsIt) {
    // The front end's own examples of the split (-1: no axis given), and its cut to 16
    // characters after the blanks around the line are dropped. The value: every digit after
    // the axis digit, negated for a '-' anywhere; none when 32 bits cannot hold it.
    const struct {
        std::string line;
        int axis;
        const char* mnemonic;
        std::optional<int32_t> value;
    } cases[] = {
        {"1SV80000", 1, "SV", 80000},
        {"1sv80000", 1, "SV", 80000},
        {"MA100", -1, "MA", 100},
        {"0MA100", 0, "MA", 100},
        {"1 MA -500", 1, "MA", -500},
        {"12MA100", 1, "MA", 2100},
        {"1M1A00", 1, "MA", 100},
        {"-1MA100", -1, "MA", -1100},
        {"   2DH", 2, "DH", 0},
        {"  1MR-2000  ", 1, "MR", -2000},
        {"1M_A", 1, "M_A", 0},
        {"1" + std::string(20, ' ') + "WS", 1, "", 0},
        {"\t1WS\r\n", 1, "WS", 0},
        {std::string("1W\0S", 4), 1, "W", 0},
        {"", -1, "", 0},
        {"1MA5-00", 1, "MA", -500},
        {"1MA-2147483648", 1, "MA", INT32_MIN},
        {"1MA2147483647", 1, "MA", INT32_MAX},
        {"1MA2147483648", 1, "MA", std::nullopt},
        {"1MA999999999999", 1, "MA", std::nullopt},
    };
    for (const auto& c : cases) {
        const SplitLine split = split_line(c.line);
        EXPECT_EQ(split.axis, c.axis) << '[' << c.line << ']';
        EXPECT_EQ(split.mnemonic, c.mnemonic) << '[' << c.line << ']';
        EXPECT_EQ(split.value, c.value) << '[' << c.line << ']';
    }
}

TEST(StopCommandAfterWait, TheAxisAWaitWaitedOnOrEveryAxis) {
    const struct {
        const char* wait;
        const char* stop;
    } cases[] = {
        {"1WS", "1ST"},
        {" 2ws ", "2ST"},
        {"4 W S", "4ST"},
        {"3WT2", "3ST"},
        {"WS", "0ST"},
        {"0WS", "0ST"},
        {"0WT1", "0ST"},
        // A time or the inputs: no axis of their own, whatever axis the line names.
        {"WA500", "0ST"},
        {"1WA500", "0ST"},
        {"WC3", "0ST"},
        {"2WC1", "0ST"},
    };
    for (const auto& c : cases) EXPECT_EQ(stop_command_after_wait(c.wait), c.stop) << c.wait;
}

TEST(AxesMovedBy, MovesAndEdgeSearchesOnTheirAxes) {
    const struct {
        const char* line;
        std::vector<int> axes;
    } cases[] = {
        {"1MA100", {1}},
        {"4mr-5", {4}},
        {" 2 G H ", {2}},
        {"MA100", {1, 2, 3, 4}},
        {"0GH", {1, 2, 3, 4}},
        {"3FEP", {3}},
        {"1fen", {1}},
        // The edge search needs its axis; the library refuses it without one.
        {"FEP", {}},
        {"0FEN", {}},
        // Not a move, or an axis the front end refuses.
        {"1SV80000", {}},
        {"1ST", {}},
        {"1WS", {}},
        {"1MAX", {}},
        {"5MA100", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(axes_moved_by(c.line), c.axes) << c.line;
}

}  // namespace
}  // namespace tx390
