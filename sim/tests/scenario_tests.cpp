// Scenario text: what each key sets, and that bad text changes nothing.
#include <gtest/gtest.h>

#include "host.h"
#include "tx390sim.h"

namespace {

// The text mixes in blanks around keys and values and an empty item between semicolons, all of
// which must be accepted.
TEST(Scenario, KeysApply) {
    ASSERT_EQ(tx390sim_configure(" mode = fast ; axes=3;;base=0x220; ref2=-5;limp3=40; "
                                 "limn3=-40;inputs=7"),
              0);
    // 0x220 is 544, not the default 528, so the reads below also depend on the base key.
    Host host(0x220);
    // Bits 11 to 13 hold the axis count minus one, so three axes read as 2.
    EXPECT_EQ(host.read_word(108) >> 11 & 7, 2);
    EXPECT_EQ(host.status(), 0x80 | 0b010) << "only axis 2 stands at its reference";
    EXPECT_EQ(host.in_digital(), 7);
    tx390sim_ticks_ms();
    EXPECT_EQ(tx390sim_now_ms(), 1u) << "fast mode";
    host.move(3, 100, 65536, 65536);
    tx390sim_advance_ms(1000);
    // The target of 100 lies beyond the limit; a stop from 37 to 43 passes.
    EXPECT_LE(std::abs(tx390sim_actual_position(3) - 40), 3) << "limp3 stops it";
    EXPECT_EQ(tx390sim_actual_position(4), 0) << "no axis 4";
}

TEST(Scenario, EmptyMeansDefaults) {
    // The cast gives the null entry the same type as the literals, without which the list's type
    // cannot be deduced.
    for (const char* text : {static_cast<const char*>(nullptr), "", " ; "}) {
        // Non-default values go in first, so that the defaults seen below must come from the text
        // under test.
        ASSERT_EQ(tx390sim_configure("axes=1;base=100"), 0);
        ASSERT_EQ(tx390sim_configure(text), 0);
        Host host;
        EXPECT_EQ(host.read_word(108) >> 11 & 7, 3) << "four axes at 528";
    }
}

TEST(Scenario, FaultsCombine) {
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=bad_checksum;fault=ready_after:1"), 0);
    Host host;
    EXPECT_FALSE(host.ready());
    // The complement is computed as int, -27; the cast brings it to the 16-bit 65509.
    EXPECT_EQ(host.command0(26), static_cast<std::uint16_t>(~26));
    // Items apply in order: the later none clears the fault set before it.
    ASSERT_EQ(tx390sim_configure("mode=fast;fault=bad_checksum;fault=none"), 0);
    EXPECT_EQ(host.command0(26), 26);
}

TEST(Scenario, BadTextIsRefusedAndChangesNothing) {
    const char* bad[] = {
        "colour=blue",
        "axes=0",
        "axes=9",
        "axes=four",
        "mode=slow",
        "base=65536",
        "base=-1",
        "ref0=5",
        "ref9=5",
        "ref=5",
        "ref1=2147483648",
        "limp1=-20000000",
        "axes=2;ref3=1",
        "inputs=256",
        "escape=sideways",
        "escape_at=-1",
        "fault=never",
        "fault=drop_ready",
        "fault=bad_checksum:3",
        "fault=ready_after:x",
        "mode",
        "=fast",
        "axes=2 2",
        "limn1=0;limp1=0",
    };
    for (const char* text : bad) {
        // Set again for each text, with values unlike the defaults, so that neither a reset nor an
        // earlier text can go unnoticed.
        ASSERT_EQ(tx390sim_configure("mode=fast;axes=2;inputs=9"), 0);
        EXPECT_EQ(tx390sim_configure(text), -1) << text;
        Host host;
        EXPECT_EQ(host.read_word(108) >> 11 & 7, 1) << text << ": still two axes";
        EXPECT_EQ(host.in_digital(), 9) << text;
        tx390sim_ticks_ms();
        EXPECT_EQ(tx390sim_now_ms(), 1u) << text << ": still fast, not reset";
    }
}

}  // namespace
