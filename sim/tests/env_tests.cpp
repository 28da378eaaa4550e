// First use without tx390sim_configure: the board sets itself up from TX390_SIM. Each test runs
// in its own process with its own environment (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "host.h"
#include "tx390sim.h"

TEST(Environment, ScenarioApplied) {
    // TX390_SIM="mode=fast; axes=2; base=0x300; inputs=5; ref1=-10"
    Host host(0x300);
    EXPECT_EQ(host.status(), 0x81);
    EXPECT_EQ(host.read_word(108) >> 11 & 7, 1);
    EXPECT_EQ(host.in_digital(), 5);
    EXPECT_EQ(tx390sim_ticks_ms(), 1u);
    EXPECT_EQ(tx390sim_ticks_ms(), 2u);
}

TEST(Environment, DefaultsAfterBadScenario) {
    // TX390_SIM="axes=2;colour=blue": refused as a whole
    Host host;
    EXPECT_EQ(host.read_word(108) >> 11 & 7, 3);
}
