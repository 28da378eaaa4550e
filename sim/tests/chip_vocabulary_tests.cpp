// The two chips the simulated board can carry: each one's vocabulary against the documented one
// (tests/support/documented_tables.h: the opcodes the driver of that chip's generation sends in
// each shape), the older chip's own opcodes at byte level, and how the board learns its chip.
#include <gtest/gtest.h>

#include <string>

#include "documented_tables.h"
#include "host.h"
#include "qmc_shapes.h"
#include "tx390sim.h"

namespace {

namespace doc = tx390::documented;

// Checks the simulated chip from two sides: the shape qmc::shape_of gives for all 256 opcodes of
// both chips is compared with the documented tables, and the board is then driven through its
// ports. documented_shape folds the tables' separate command and reply answers into the single
// qmc::Shape they are compared with. The last test shows that the port functions in use decide
// which chip answers, unless the scenario has a chip entry.
qmc::Shape documented_shape(const doc::Vocabulary& v, int op) {
    switch (doc::command_shape(v, op)) {
        case doc::Command::TwoWord:
            return qmc::Shape::two_word;
        case doc::Command::OneWord:
            return qmc::Shape::one_word;
        case doc::Command::Bare:
            return qmc::Shape::bare;
        case doc::Command::Refused:
            break;
    }
    // Reached only by opcodes refused as commands. One that is refused as a reply too ends as
    // none, so the comparison also covers opcodes the chip must not know.
    switch (doc::reply_shape(v, op)) {
        case doc::Reply::Long:
            return qmc::Shape::long_read;
        case doc::Reply::Word:
            return qmc::Shape::word_read;
        case doc::Reply::SignedWord:
            return qmc::Shape::signed_word;
        case doc::Reply::Refused:
            break;
    }
    return qmc::Shape::none;
}

TEST(ChipVocabulary, EachChipKnowsExactlyTheOpcodesOfItsDriversInTheirShapes) {
    struct Chip {
        const char* name;
        qmc::Chip chip;
        const doc::Vocabulary& vocabulary;
    };
    const Chip chips[] = {{"newer", qmc::Chip::newer, doc::kNewerVocabulary},
                          {"older", qmc::Chip::older, doc::kOlderVocabulary}};
    for (const Chip& c : chips) {
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
        // loop.
        for (int op = 0; op < 256; ++op) {
            SCOPED_TRACE(std::string(c.name) + " chip, opcode " + std::to_string(op));
            EXPECT_EQ(static_cast<int>(qmc::shape_of(c.chip, static_cast<std::uint8_t>(op))),
                      static_cast<int>(documented_shape(c.vocabulary, op)));
        }
    }
}

class OlderChip : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(tx390sim_configure("mode=fast;chip=older"), 0); }
    Host host;
};

TEST_F(OlderChip, TakesItsOwnOpcodesAndIgnoresTheNewerOnes) {
    EXPECT_EQ(host.command0(61), 61) << "61 is a bare command, answered with its checksum";
    EXPECT_EQ(host.command1(42, 1234), 42 + 1234);
    // Another word goes out between write and read, so 1234 below comes from the register of 42
    // and not from the last word sent.
    host.command1(41, 77);
    EXPECT_EQ(host.read_word(90), 1234) << "90 reads back the word 42 wrote";
    EXPECT_EQ(host.read_word(96), 0) << "a plain word read";
    // 77 is no opcode of this chip: nothing is carried out and nothing offered.
    host.out_command(77);
    // Were 77 taken as a two-word command, these bytes would set the position to 0x11111111 and
    // leave the checksum 77 + 4369 + 4369 = 8815 to read.
    for (int i = 0; i < 4; ++i) host.out_data(0x11);
    EXPECT_EQ(host.checksum(), 0);
    EXPECT_EQ(tx390sim_actual_position(1), 0) << "the position was not set";
}

TEST(ChipOfTheBoard, IsTheDriversUnlessTheScenarioNamesOne) {
    tx390sim_port_in_fn older_in = nullptr;
    tx390sim_port_out_fn older_out = nullptr;
    ASSERT_EQ(tx390sim_driver_bus(1, &older_in, &older_out), 0);
    tx390sim_port_in_fn newer_in = nullptr;
    tx390sim_port_out_fn newer_out = nullptr;
    ASSERT_EQ(tx390sim_driver_bus(3, &newer_in, &newer_out), 0);
    // The checks below still call through newer_in and newer_out, so a refused request must leave
    // them usable.
    EXPECT_EQ(tx390sim_driver_bus(4, &newer_in, &newer_out), -1);
    EXPECT_EQ(tx390sim_driver_bus(2, nullptr, &newer_out), -1);

    // The checksum of 61 tells the chips apart: the older offers 61, the newer nothing.
    const auto checksum_of_61 = [](tx390sim_port_in_fn in, tx390sim_port_out_fn out) {
        out(529, 61);
        // The high byte is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated.
        const int high = in(528);
        return high << 8 | in(528);
    };
    struct Case {
        const char* scenario;
        int by_older_driver, by_newer_driver, by_plain_ports;
    };
    const Case cases[] = {
        {"mode=fast", 61, 0, 0},
        {"mode=fast;chip=older", 61, 61, 61},
        {"mode=fast;chip=newer", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The port functions were fetched once, before the loop, and must go on working after each
        // new configuration.
        ASSERT_EQ(tx390sim_configure(c.scenario), 0);
        EXPECT_EQ(checksum_of_61(older_in, older_out), c.by_older_driver);
        EXPECT_EQ(checksum_of_61(newer_in, newer_out), c.by_newer_driver);
        EXPECT_EQ(checksum_of_61(tx390sim_port_in, tx390sim_port_out), c.by_plain_ports);
    }
    EXPECT_EQ(tx390sim_configure("chip=oldest"), -1);
}

}  // namespace
