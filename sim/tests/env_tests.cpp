// First use without tx390sim_configure: the board sets itself up from TX390_SIM. Each test runs
// in its own process with its own environment (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host.h"
#include "tx390sim.h"

namespace {

// The board's first use, with what it wrote on stderr meanwhile.
std::string stderr_of_first_use(Host& host) {
    testing::internal::CaptureStderr();
    host.status();
    return testing::internal::GetCapturedStderr();
}

// The line the board writes for one entry of TX390_SIM that it leaves out.
std::string ignored_line(const std::string& what) {
    return "tx390sim: TX390_SIM: ignored " + what + "; the other entries apply\n";
}

// Two axes, four or more: opcode 108 answers (count - 1) << 11 | 0x21.
int axis_count(Host& host) {
    return (host.read_word(108) >> 11 & 7) + 1;
}

// Nothing more is said once the board is up, however much it is used.
void expect_silent_from_now_on(Host& host) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        host.status();
        tx390sim_ticks_ms();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Environment, ScenarioApplied) {
    // TX390_SIM="mode=fast; axes=2; base=0x300; inputs=5; ref1=-10"
    Host host(0x300);
    EXPECT_EQ(stderr_of_first_use(host), "");
    EXPECT_EQ(host.status(), 0x81);
    EXPECT_EQ(axis_count(host), 2);
    EXPECT_EQ(host.in_digital(), 5);
    EXPECT_EQ(tx390sim_ticks_ms(), 1u);
    EXPECT_EQ(tx390sim_ticks_ms(), 2u);
}

TEST(Environment, UnknownKeyIsNamedAndTheOthersApply) {
    // TX390_SIM="mode=fast; axes=2; colour=blue; base=0x300; inputs=5"
    Host host(0x300);
    EXPECT_EQ(stderr_of_first_use(host), ignored_line("'colour=blue' (unknown key 'colour')"));
    EXPECT_EQ(axis_count(host), 2);
    EXPECT_EQ(host.in_digital(), 5);
    EXPECT_EQ(tx390sim_ticks_ms(), 1u) << "still fast";
    EXPECT_EQ(tx390sim_ticks_ms(), 2u);
    expect_silent_from_now_on(host);
}

TEST(Environment, EachBadEntryIsNamedInTurn) {
    // TX390_SIM="mode=fast;axes=2;mode=slow;ref3=5;limp1=-20000000;limn1=-30000000;
    //            limn2=7;limp2=7;inputs=3"
    Host host;
    EXPECT_EQ(stderr_of_first_use(host),
              ignored_line("'mode=slow' (bad value 'slow' for key 'mode')") +
                  ignored_line("'ref3=5' (axis 3 named, but only 2 axes)") +
                  ignored_line("'limn2=7' (limn2 must lie below limp2)") +
                  ignored_line("'limp2=7' (limn2 must lie below limp2)"));
    EXPECT_EQ(tx390sim_ticks_ms(), 1u) << "the first mode stands";
    EXPECT_EQ(axis_count(host), 2);
    EXPECT_EQ(host.in_digital(), 3);
    // Limit word 103, normally closed switches: bit 0 axis 1 positive, bit 1 its negative, bits
    // 2 and 3 axis 2's. Axis 1 at 0 stands beyond its positive limit, which holds although it
    // lay below the default negative one until the next entry; axis 2 keeps the defaults.
    EXPECT_EQ(host.read_word(103) & 0xF, 0b1110);
    expect_silent_from_now_on(host);
}

#ifdef _WIN32
// A program may set its environment with SetEnvironmentVariable before the board's first use,
// which the C runtime's copy (getenv) never sees; the driver reads the process environment, and
// so must the board.
TEST(Environment, ProcessEnvironmentSetByTheProgram) {
    ASSERT_NE(SetEnvironmentVariableA("TX390_SIM", "mode=fast;axes=2"), 0);
    Host host;
    EXPECT_EQ(stderr_of_first_use(host), "");
    EXPECT_EQ(axis_count(host), 2);
    EXPECT_EQ(tx390sim_ticks_ms(), 1u) << "fast";
}
#endif

}  // namespace
