// The stage profile against the files that the Python package's tests read too: the example
// stage, the table of invalid profiles (tests/profiles/invalid, each naming its expected message
// in its first line) and the table of the axes' checks (tests/profiles/checks.tsv).

#include "tx390/profile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build must define both macros, as text that a path can be made from.
const fs::path profiles_dir = TX390_PROFILES_DIR;
const fs::path example_stage = TX390_EXAMPLE_STAGE;

// ---- the table of invalid profiles --------------------------------------------------------------

struct InvalidCase {
    // Also the source that the error must name, and through its stem the name of the test.
    fs::path file;
    std::string expected;  // the whole problem, or its beginning
    bool prefix_only;      // "# error-starts:": the parser's own words follow (syntax errors)
};

// Makes one case from each file whose first line carries a marker; a file without one adds no case
// and is not tested.
std::vector<InvalidCase> invalid_cases() {
    std::vector<InvalidCase> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(profiles_dir / "invalid")) {
        std::ifstream file(entry.path());
        std::string first;
        std::getline(file, first);
        // A first line "# error: schema: missing" gives the expected text "schema: missing". At
        // most one marker can match, as they part right after "# error", one with a colon and the
        // other with a dash.
        for (auto [marker, prefix_only] :
             {std::pair{"# error: ", false}, std::pair{"# error-starts: ", true}}) {
            std::string_view tag = marker;
            if (first.starts_with(tag)) {
                cases.push_back({entry.path(), first.substr(tag.size()), prefix_only});
            }
        }
    }
    // A directory is iterated in no specified order; sorting by path keeps the order of the tests
    // the same from run to run.
    std::sort(cases.begin(), cases.end(),
              [](const InvalidCase& a, const InvalidCase& b) { return a.file < b.file; });
    return cases;
}

class InvalidProfile : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidProfile, IsRefusedWithItsMessage) {
    const InvalidCase& c = GetParam();
    // Only ProfileError is caught: another exception type escapes and fails the test, as does a
    // load that succeeds.
    try {
        tx390::load_profile(c.file);
        FAIL() << c.file << " was read";
    } catch (const tx390::ProfileError& error) {
        EXPECT_EQ(error.source(), c.file.string());
        // The ": " is part of the test, so the expected beginning must end where the parser's
        // words start, not in the middle of a longer phrase.
        if (c.prefix_only) {
            EXPECT_TRUE(error.problem().starts_with(c.expected + ": ")) << error.problem();
        } else {
            EXPECT_EQ(error.problem(), c.expected);
        }
        EXPECT_EQ(std::string(error.what()), c.file.string() + ": " + error.problem());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InvalidProfile, testing::ValuesIn(invalid_cases()),
                         [](const testing::TestParamInfo<InvalidCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique, so the invalid files must be named
                             // accordingly.
                             return info.param.file.stem().string();
                         });

// ---- the example stage --------------------------------------------------------------------------

TEST(ExampleStage, HoldsWhatItsFileSays) {
    // The values below repeat the example file, so a change to that file has to be made here too.
    tx390::Profile profile = tx390::load_profile(example_stage);
    EXPECT_EQ(profile.schema, 1);
    EXPECT_EQ(profile.board.generation, 'c');
    EXPECT_EQ(profile.board.bus, tx390::BoardProfile::Bus::sim);
    EXPECT_EQ(profile.board.base, 0x210);
    // ASSERT ends the test on a wrong count, before the axes are looked up one by one.
    ASSERT_EQ(profile.axes.size(), 2u);

    const tx390::AxisProfile& x = profile.axis("x");
    EXPECT_EQ(x.number, 1);
    EXPECT_EQ(x.unit, "mm");
    EXPECT_EQ(x.counts_per_unit, 2000);
    // The outer parentheses keep the comma within the braces from splitting the macro's arguments.
    EXPECT_EQ(x.limits, (tx390::SoftLimits{-5, 145}));
    EXPECT_EQ(x.max_velocity, 40);
    EXPECT_EQ(x.max_acceleration, 400);
    EXPECT_EQ(x.velocity, 20);
    EXPECT_EQ(x.acceleration, 250);
    EXPECT_EQ(x.preset, 3);
    EXPECT_EQ(x.amplifier, tx390::AxisProfile::Amplifier::SOH);
    EXPECT_EQ(x.limit_switches, true);
    EXPECT_EQ(x.gains, (tx390::Gains{250, 30, 700}));
    EXPECT_EQ(x.registers, (decltype(x.registers){{"DL", 2000}}));
    EXPECT_EQ(x.homing, (tx390::Homing{tx390::Homing::Direction::negative, 1.5}));

    const tx390::AxisProfile& phi = profile.axis("phi");
    EXPECT_EQ(phi.number, 2);
    EXPECT_EQ(phi.unit, "deg");
    EXPECT_EQ(phi.limits, (tx390::SoftLimits{-180, 180}));
    // What the file leaves out is absent, not a default that would be sent.
    EXPECT_FALSE(phi.velocity || phi.acceleration || phi.preset || phi.amplifier ||
                 phi.limit_switches || phi.gains.p || phi.homing);
    EXPECT_TRUE(phi.registers.empty());
    // Compares addresses: looking up by number and by name must reach the same element of the
    // profile, not a copy. An unused number gives a null pointer.
    EXPECT_EQ(profile.find(2), &phi);
    EXPECT_EQ(profile.find(3), nullptr);
}

TEST(ExampleStage, BoardDefaultsWhenLeftOut) {
    // The board table gives only its generation, so bus and base must come from the defaults, hw
    // and 528 (0x210). The only axis is number 4, which shows that numbers need not start at 1.
    tx390::Profile profile = tx390::parse_profile(
        "schema = 1\n[board]\ngeneration = \"a\"\n[[axis]]\nnumber = 4\nname = \"z\"\n"
        "unit = \"um\"\ncounts_per_unit = 0.5\nmax_velocity = 1e4\nmax_acceleration = 5e4\n"
        "limits = { min = -100, max = 100 }\n");
    EXPECT_EQ(profile.board, (tx390::BoardProfile{'a', tx390::BoardProfile::Bus::hw, 528}));
}

// ---- the writer ---------------------------------------------------------------------------------

TEST(Writer, WhatItWritesReadsBackEqual) {
    tx390::Profile example = tx390::load_profile(example_stage);
    // Equality is asked of the profiles, not of the text, so the writer is free in its layout.
    EXPECT_EQ(tx390::parse_profile(tx390::write_profile(example)), example);

    // Values whose text is easily lost: fractions, exponents, a unit that needs escapes, the
    // signed register, every optional part.
    tx390::Profile odd = example;
    odd.board = {'b', tx390::BoardProfile::Bus::none, 0xFFFF};
    // The reference stays valid because odd.axes is not resized after this.
    tx390::AxisProfile& x = odd.axes[0];
    x.preset.reset();  // axdrv_b has no InitStage
    // The hex escape ends at "m", which is no hex digit. The quote and the backslash after it
    // cannot stand bare in a TOML basic string.
    x.unit = "\xC2\xB5m\"\\";
    x.counts_per_unit = 0.1;
    x.limits = {-1e-05, 123456.789};
    x.max_velocity = 1e9;
    x.max_acceleration = 3e10;
    // A third has no finite decimal form, so this reads back equal only if the writer gives enough
    // digits to identify the double.
    x.velocity = 100.0 / 3;
    x.acceleration = 2.5e7;
    x.amplifier = tx390::AxisProfile::Amplifier::SOP;
    x.limit_switches = false;
    // A gain of 0 and a gain left out must stay different, and a gap between two present gains
    // must not shift them.
    x.gains = {0, std::nullopt, 65535};
    // The smallest 32-bit value is written as a difference because 2147483648 does not fit a
    // 32-bit int before the minus is applied.
    x.registers = {{"SB", -2147483647 - 1}, {"RTI", 7}};
    x.homing = tx390::Homing{tx390::Homing::Direction::positive, -0.25};
    std::string text = tx390::write_profile(odd);
    EXPECT_EQ(tx390::parse_profile(text), odd) << text;
}

// ---- the axes' checks, from the shared table -------------------------------------------------

struct CheckRow {
    // The fields stay text, the result included, so a row is compared exactly as the table spells
    // it.
    std::string call, axis, argument, result;
};

std::vector<CheckRow> check_rows() {
    std::ifstream file(profiles_dir / "checks.tsv");
    std::vector<CheckRow> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream fields(line);
        CheckRow row;
        std::getline(fields, row.call, '\t');
        std::getline(fields, row.axis, '\t');
        std::getline(fields, row.argument, '\t');
        // Without a delimiter this takes the rest of the line, so a result may itself contain
        // tabs.
        std::getline(fields, row.result);
        rows.push_back(row);
    }
    return rows;
}

// The call's result as the table writes it: a number, "ok", or "refused <limit>: <message>".
std::string run_check(const tx390::Profile& profile, const CheckRow& row) {
    // Only a LimitError becomes a result; any other exception leaves the function and fails the
    // test.
    try {
        // Here the lookup itself is under test, so the row's argument is not used.
        if (row.call == "axis") {
            profile.axis(row.axis);
            return "ok";
        }
        const tx390::AxisProfile& axis = profile.axis(row.axis);
        // Converted for all the remaining calls, though check_unit ignores it and takes the
        // argument as text.
        double value = std::strtod(row.argument.c_str(), nullptr);
        auto whole = static_cast<int64_t>(value);
        if (row.call == "to_counts") return std::to_string(axis.to_counts(value));
        if (row.call == "velocity_to_counts") return std::to_string(axis.velocity_to_counts(value));
        if (row.call == "acceleration_to_chip") {
            return std::to_string(axis.acceleration_to_chip(value));
        }
        // These checks give no value, so returning from one means "ok". An unknown call name
        // yields a text of its own, so a misspelt row fails instead of passing unnoticed.
        if (row.call == "check_target")
            axis.check_target(value);
        else if (row.call == "check_target_counts")
            axis.check_target_counts(whole);
        else if (row.call == "check_velocity_counts")
            axis.check_velocity_counts(whole);
        else if (row.call == "check_unit")
            axis.check_unit(row.argument);
        else
            return "no such call: " + row.call;
        return "ok";
    } catch (const tx390::LimitError& error) {
        return "refused " + error.limit() + ": " + error.what();
    }
}

class AxisCheck : public testing::TestWithParam<CheckRow> {};

TEST_P(AxisCheck, GivesWhatTheTableSays) {
    // Loaded once and shared by all rows, which is possible because the checks only read it.
    static const tx390::Profile profile = tx390::load_profile(example_stage);
    EXPECT_EQ(run_check(profile, GetParam()), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Table, AxisCheck, testing::ValuesIn(check_rows()),
                         [](const testing::TestParamInfo<CheckRow>& info) {
                             // Many rows can share a call, so the index in front makes the name
                             // unique, as in "0_axis".
                             return std::to_string(info.index) + "_" + info.param.call;
                         });

TEST(AxisCheck, ToUnitsUndoesToCounts) {
    tx390::Profile profile = tx390::load_profile(example_stage);
    const tx390::AxisProfile& x = profile.axis("x");
    // At the example's 2000 counts per unit, 25000 / 2000 is 12.5. One count below zero is
    // -0.0005, so neither the sign nor the fraction may be lost.
    EXPECT_EQ(x.to_units(25000), 12.5);
    EXPECT_EQ(x.to_units(-1), -0.0005);
    EXPECT_EQ(x.label(), "x (1)");
}

// ---- files that cannot be read -------------------------------------------------------------

TEST(LoadProfile, SaysWhyAFileCannotBeRead) {
    // One path does not exist; the other exists but is a directory, which must be refused in the
    // same way.
    for (const fs::path& path : {profiles_dir / "no such file.toml", profiles_dir}) {
        try {
            tx390::load_profile(path);
            // Unlike FAIL, ADD_FAILURE does not return, so the second path is tried even if the
            // first was read.
            ADD_FAILURE() << path << " was read";
        } catch (const tx390::ProfileError& error) {
            EXPECT_TRUE(error.problem().starts_with("cannot read the file: ")) << error.problem();
            EXPECT_EQ(error.source(), path.string());
        }
    }
}

}  // namespace
