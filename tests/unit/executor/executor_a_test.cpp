// axdrv_a's executor: axis 255 is refused like any axis above InstalledAxes, its own texts, the
// library-level codes it does not have, the rows it runs generically, and the measured velocity
// with its 2 ms pause.
#include <cstdint>
#include <string>

#include "chip/entry.h"
#include "chip/table.h"
#include "chip/table_full.h"
#include "library_fixture.h"

namespace tx390::test {
namespace {

class ExecutorA : public LibraryTest {};

// A row of the newest generation's table, which axdrv_a's callers may still pass.
CommandEntry newest_row(std::string_view name) {
    return row_in(kFullCommandTable, name);
}

TEST_F(ExecutorA, Axis255IsRefusedLikeEveryAxisAboveTheInstalledOnes) {
    lib().ErrorStatus = 77;
    bus.expect(Script());
    for (const int32_t axis : {255, 0x1FF, 5}) {
        SCOPED_TRACE(axis);
        // Rows that take "no axis" as all axes, or require it, in the newest generation.
        EXPECT_EQ(run_execute(axis, row::TP, 0), kWrongAxisReport);
        EXPECT_EQ(run_execute(axis, row::at("CN:"), 1), kWrongAxisReport);
        EXPECT_EQ(run_execute(axis, row::at("WS:"), 0), kWrongAxisReport);
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 77);  // neither set nor cleared
}

TEST_F(ExecutorA, LibraryCodesOfTheNewerMotorAndBrakeCommandsAreNotFound) {
    lib().ErrorStatus = 77;
    bus.expect(Script());
    // Class 0x14 with the opcodes 67 (MN), 70 (STP), 244, 245 (BN, BF), 246, 247 (RET, SIL).
    for (const char* name : {"MN:", "STP:", "BN:", "BF:", "RET:", "SIL:"}) {
        SCOPED_TRACE(name);
        const CommandEntry e = newest_row(name);
        ASSERT_EQ(entry_class(e), 0x14);
        EXPECT_EQ(run_execute(1, e, 0), std::string(kNotFoundReport) + name);
    }
    EXPECT_TRUE(bus.finished());
    EXPECT_EQ(lib().ErrorStatus, 77);
}

TEST_F(ExecutorA, OlderRowsAreCarriedOutByTheGenericClasses) {
    struct Case {
        const char* row;
        int32_t axis;
        int32_t value;
        Script exchange;
        const char* report;
    };
    const Case cases[] = {
        // Motor on alone: no brake step, no velocity kept, no closing command.
        {"MN:", 1, 0, Script().select(1).command(67, 0), "1MN:"},
        {"CLP:", 2, 0, Script().select(2).command(70, 0), "  2CLP:"},
        {"SOT:", 1, 9, Script().select(1).command_with_words(61, 0, 0), "1SOT:"},
        {"DV:", 3, 300, Script().select(3).command(42, 300).command(26, 0), "  3DV:"},
        {"GV:", 1, 0, Script().select(1).read_with_words(90, 0xFFFE, 1), "1GV:65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        lib().CurrentAxis = kNoAxis;
        expect_run(c.axis, row_named(c.row), c.value, c.exchange, c.report);
    }
    EXPECT_EQ(lib().OutputState, 0);  // "MN:" released no brake

    // Over all axes: the action rows select each axis when needed and close nothing; "DV:"
    // selects each and closes once with 91.
    lib().InstalledAxes = 2;
    lib().CurrentAxis = 1;
    expect_run(0, row::MN, 0, Script().command(67, 0).select(2).command(67, 0), "1MN:  2MN:");
    expect_run(0, row::at("DV:"), -1,
               Script().select(1).command(42, -1).select(2).command(42, -1).command(91, 15),
               "1DV:  2DV:");
}

// The measured velocity's exchange: position and time counter, a pause, again both.
TEST_F(ExecutorA, MeasuredVelocityPausesTwoMillisecondsBetweenItsSamples) {
    const uint32_t start = bus.now();
    expect_run(1, row::at("TV:"), 0,
               Script().select(1).read(55, 1000).read(62, 100).read(55, 1100).read(62, 110),
               "1TV:25000");
    // delay_ms (2): the start reading of the clock and one per ms until more than 2 ms passed.
    EXPECT_EQ(bus.now() - start, 4u);

    lib().InstalledAxes = 2;
    const uint32_t all = bus.now();
    expect_run(0, row::at("TV:"), 0,
               Script()
                   .read(55, 0)
                   .read(62, 0)
                   .read(55, -3)
                   .read(62, 8)
                   .select(2)
                   .read(55, 5)
                   .read(62, 5)
                   .read(55, 5)
                   .read(62, 5),
               "1TV:-938  2TV:0");
    EXPECT_EQ(bus.now() - all, 8u);
}

}  // namespace
}  // namespace tx390::test
