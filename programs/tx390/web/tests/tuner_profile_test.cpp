// The tuner's gains written into a profile's text in place: the shapes a profile's gains take
// (tables of their own, inline tables, dotted keys, none yet), each edited so that its
// comments and every other line stay, and what it cannot edit handed back for a full write.
#include "tuner_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "tuner.h"
#include "tuner_fixture.h"

namespace tx390web {
namespace {

using fixture::axis_x;
using fixture::kAxisY;
using fixture::kHead;

// What the gains become: DP 400, DI 0, DD 650, DL 1800, DF 3.
const GainValues kNew = {{"DP", 400}, {"DI", 0}, {"DD", 650}, {"DL", 1800}, {"DF", 3}};

std::optional<std::string> edit(const std::string& text, int axis = 1) {
    const tx390::Profile updated = with_gains(tx390::parse_profile(text), axis, kNew);
    return edit_axis_gains(text, updated, axis);
}

TEST(TunerProfileText, TablesEditedInPlaceWithTheirComments) {
    const std::string before = kHead + axis_x(R"(
[axis.limits]   # in mm
min = -5.0
max = 50.0

[axis.gains]    # raw chip units
p = 250         # stiff enough
i = 30
d = 700

[axis.registers]
DL = 2000       # the integration limit
SMA = 77
)") + kAxisY;
    const std::string after = kHead + axis_x(R"(
[axis.limits]   # in mm
min = -5.0
max = 50.0

[axis.gains]    # raw chip units
p = 400         # stiff enough
i = 0
d = 650

[axis.registers]
DL = 1800       # the integration limit
SMA = 77
DF = 3
)") + kAxisY;
    EXPECT_EQ(edit(before), after);
}

TEST(TunerProfileText, InlineTablesRewrittenKeepingTheLine) {
    const std::string before = kHead +
                               axis_x(
                                   "limits = { min = -5.0, max = 50.0 }\n"
                                   "gains = { p = 250, d = 700 }   # from the preset\n"
                                   "registers = { SMA = 77, DL = 2000 }\n") +
                               kAxisY;
    const std::string after = kHead +
                              axis_x(
                                  "limits = { min = -5.0, max = 50.0 }\n"
                                  "gains = { p = 400, i = 0, d = 650 }   # from the preset\n"
                                  "registers = { DF = 3, DL = 1800, SMA = 77 }\n") +
                              kAxisY;
    EXPECT_EQ(edit(before), after);
}

TEST(TunerProfileText, DottedKeysEdited) {
    const std::string before =
        kHead +
        axis_x(
            "limits = { min = -5.0, max = 50.0 }\ngains.p = 250\ngains.i = 30\ngains.d = 700\n"
            "registers.DL = 2000\nregisters.DF = 1  # set once\n") +
        kAxisY;
    const std::string after =
        kHead +
        axis_x(
            "limits = { min = -5.0, max = 50.0 }\ngains.p = 400\ngains.i = 0\ngains.d = 650\n"
            "registers.DL = 1800\nregisters.DF = 3  # set once\n") +
        kAxisY;
    EXPECT_EQ(edit(before), after);
}

TEST(TunerProfileText, MissingTablesAddedAtTheEndOfTheAxis) {
    // Axis x has no gains: its tables come after its last line, before axis y; y's own stay.
    const std::string before = kHead + axis_x("limits = { min = -5.0, max = 50.0 }\n\n") + kAxisY;
    const std::string after =
        kHead +
        axis_x(
            "limits = { min = -5.0, max = 50.0 }\n\n[axis.gains]\np = 400\ni = 0\nd = 650\n\n"
            "[axis.registers]\nDF = 3\nDL = 1800\n\n") +
        kAxisY;
    EXPECT_EQ(edit(before), after);
}

TEST(TunerProfileText, OnlyTheNamedAxisChanges) {
    const std::string before = kHead +
                               axis_x(
                                   "limits = { min = -5.0, max = 50.0 }\n"
                                   "gains = { p = 1, i = 2, d = 3 }\n") +
                               kAxisY;
    const auto edited = edit(before, 2);
    ASSERT_TRUE(edited);
    EXPECT_NE(edited->find("gains = { p = 1, i = 2, d = 3 }"), std::string::npos);
    EXPECT_NE(edited->find("gains = { p = 400, i = 0, d = 650 }"), std::string::npos);
    EXPECT_NE(edited->find("# bench stage, tuned by hand"), std::string::npos);
}

TEST(TunerProfileText, ShapesItDoesNotEditAreLeftToTheWriter) {
    const std::string crlf =
        "schema = 1\r\n[board]\r\ngeneration = \"c\"\r\n[[axis]]\r\nnumber = 1\r\n"
        "name = \"x\"\r\nunit = \"mm\"\r\ncounts_per_unit = 1000\r\nmax_velocity = 1\r\n"
        "max_acceleration = 1000\r\nlimits = { min = 0.0, max = 1.0 }\r\n";
    EXPECT_EQ(edit(crlf), std::nullopt);
    // A gain as a dotted key beside others that are missing: the edit would not read back.
    const std::string partial = kHead +
                                axis_x(
                                    "limits = { min = -5.0, max = 50.0 }\n"
                                    "gains.p = 250\n") +
                                kAxisY;
    EXPECT_EQ(edit(partial), std::nullopt);
}

}  // namespace
}  // namespace tx390web
