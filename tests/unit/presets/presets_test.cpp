// Stage presets: the fixed row sequences that InitStage runs through the executor.
#include <optional>

#include "library_fixture.h"

namespace tx390::test {
namespace {

class Presets : public LibraryTest {};

enum class Brake { Release, Engage };

// One line of the preset table with the chip values its "SA:" and "SV:" values convert to.
struct PresetCase {
    int32_t stage_type;
    int32_t p, i, d;
    int32_t acceleration;  // chip value of the "SA:" row
    int amplifier;         // opcode of "SOH:" (59) or "SOP:" (60)
    Brake brake;
    int32_t velocity;  // chip value of the "SV:" row
};

constexpr PresetCase kPresetTable[] = {
    {1, 300, 15, 400, 655, 59, Brake::Release, 157286},     // SA 25, SV 6000
    {2, 250, 25, 250, 11010, 59, Brake::Release, 3670016},  // SA 420, SV 140000
    {3, 250, 30, 700, 19661, 59, Brake::Release, 3145728},  // SA 750, SV 120000
    {4, 180, 20, 350, 24904, 60, Brake::Release, 3932160},  // SA 950, SV 150000
    {5, 35, 12, 220, 39322, 60, Brake::Release, 9175040},   // SA 1500, SV 350000
    {15, 35, 12, 220, 39322, 60, Brake::Engage, 9175040},
};

constexpr int32_t kKeptVelocity = 777;

// The exchange of a preset for one axis that is selected first (the cache then names it); the
// chip may answer the first and the last command with a wrong checksum.
Script preset_exchange(int axis, const PresetCase& c, uint8_t output_before,
                       std::optional<uint16_t> first_checksum = {},
                       std::optional<uint16_t> last_checksum = {}) {
    Script s;
    s.select(axis).command(51, 0, first_checksum);
    s.command(37, c.p).command(26).command(38, c.i).command(26).command(39, c.d).command(26);
    s.command(18, c.acceleration).command(26);
    s.command(c.amplifier, 0);
    const bool has_brake = axis == 1 || axis == 2;
    const uint8_t bit = axis == 1 ? 0x40 : 0x80;
    if (c.brake == Brake::Release) {
        if (has_brake) s.out(Port::Digital, output_before | bit);
        // "MN:" finds the brake released and keeps the velocity setting.
        s.read(75, kKeptVelocity).command(67, 0).command(17, kKeptVelocity).command(26);
    } else {
        if (has_brake) s.out(Port::Digital, output_before & ~bit).command(66, 0);
        s.command(66, 0);  // "MF:"
    }
    return s.command(17, c.velocity).command(26, 0, last_checksum);
}

TEST_F(Presets, EachStageTypeRunsItsRowsInOrderWithConvertedValues) {
    for (int axis : {1, 2, 3}) {
        for (const PresetCase& c : kPresetTable) {
            SCOPED_TRACE(testing::Message() << "axis " << axis << ", stage type " << c.stage_type);
            reset_state();
            lib().OutputState = 0x21;  // two channels on, both brakes engaged
            bus.expect(preset_exchange(axis, c, lib().OutputState));
            InitStage(axis, c.stage_type);
            EXPECT_TRUE(bus.finished());
            EXPECT_EQ(lib().ErrorStatus, 0);
        }
    }
}

TEST_F(Presets, StageTypeIsItsLowByte) {
    struct Case {
        int32_t argument;
        const PresetCase& preset;
    };
    for (const Case& c : {Case{256 + 1, kPresetTable[0]}, Case{0x7FFFFF00 + 15, kPresetTable[5]},
                          Case{-256 + 4, kPresetTable[3]}}) {
        SCOPED_TRACE(c.argument);
        reset_state();
        bus.expect(preset_exchange(1, c.preset, 0));
        InitStage(1, c.argument);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Presets, OtherStageTypesFallBackToTheAxisDefaults) {
    for (int32_t type : {0, 6, 14, 16, 255, 256}) {
        SCOPED_TRACE(type);
        reset_state();
        // InitStage selects, then InitAxis selects again and sends the raw chip defaults.
        Script s;
        s.select(2).select(2);
        s.command(51).command(37, 60).command(17, 120000).command(18, 5000);
        s.command(68).command(26).command(51);
        bus.expect(s);
        InitStage(2, type);
        EXPECT_TRUE(bus.finished());
    }
}

TEST_F(Presets, AllAxesRunEveryRowForEveryAxis) {
    // Axis 0 is passed on as received: each row handles both installed axes. The clear before
    // the rows is for one axis, and axis 0 is none: it is not sent to the chip's selection.
    lib().InstalledAxes = 2;
    Script s;
    for (int32_t gain : {180, 20, 350}) {
        const int op = gain == 180 ? 37 : gain == 20 ? 38 : 39;
        s.select(1).command(op, gain).select(2).command(op, gain).command(91, 15);
    }
    s.select(1).command(18, 24904).select(2).command(18, 24904).command(91, 15);
    s.select(1).command(60).select(2).command(60);  // "SOP:"
    // "BF:" has no motor 0; "MN:" releases each motor's brake itself.
    s.out(Port::Digital, 0x40).select(1).read(75, 5).command(67).command(17, 5).command(26);
    s.out(Port::Digital, 0xC0).select(2).read(75, 6).command(67).command(17, 6).command(26);
    s.select(1).command(17, 3932160).select(2).command(17, 3932160).command(91, 15);
    bus.expect(s);
    InitStage(0, 4);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().OutputState, 0xC0);
}

TEST_F(Presets, AxisAboveTheInstalledOnesSendsNothing) {
    // The select is refused for an axis the board lacks, so the clear does not reach axis 1;
    // every row refuses the axis.
    lib().InstalledAxes = 2;
    lib().CurrentAxis = 1;
    bus.expect(Script());
    InitStage(3, 2);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().CurrentAxis, kNoAxis);
    EXPECT_EQ(lib().OutputState, 0);
}

TEST_F(Presets, ErrorStatusIsTheOutcomeOfTheLastRow) {
    // A failure before the rows does not stop them, and the rows clear its code.
    bus.expect(preset_exchange(1, kPresetTable[0], 0, 0xBAD));
    InitStage(1, 1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 0);

    // A failure in the last row stays for the caller to read.
    reset_state();
    bus.expect(preset_exchange(1, kPresetTable[0], 0, {}, 0xBAD));
    InitStage(1, 1);
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(get_ErrorStatus(), 1);
}

}  // namespace
}  // namespace tx390::test
