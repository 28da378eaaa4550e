// What one generation of the library is, as one value: the features in which the generations
// differ, their report spellings, the styles of their waits and edge search, and the table they
// run. Each generation's value lies in its own file beside this one (c.h, b.h, a.h);
// src/base/generation.h picks the one being built. Plain data only, so that every layer, the
// platform and the port as well, may read it.
#pragma once

#include <string_view>

namespace tx390 {

// The command table a generation runs, named here and chosen in chip/table.h.
enum class CommandTableKind : unsigned char {
    Full,       // the board's full table (table_full.h)
    Derived100  // the 100-row table derived from the full one (chip/table_a.h)
};

// The QMC chip the library was written for: the opcode shapes it speaks, and the chip the
// simulated board shows this library.
enum class Chip : unsigned char { Newer, Older };

// How WaitStop waits for an axis: polling `moving` and the compared position every 25 ms with the
// message pump, or comparing position and target every 5 ms (no `moving`, no pump) until they
// agree or nothing changes any more.
enum class WaitStyle : unsigned char { Pumped, Comparing };

// How the edge search runs: watching the limit inputs too and leaving codes 230 to 232, or
// watching the reference signal alone and leaving no code.
enum class EdgeSearchStyle : unsigned char { WithLimits, ReferenceOnly };

// The form of the vector-move exports, which programs and bindings call by it: two axes with
// velocity and acceleration, two axes with velocity only, or axes 1 and 2 with the velocity first.
enum class VectorForm : unsigned char { WithAcceleration, VelocityOnly, Axes12VelocityFirst };

// The reports translate writes itself; the reference pages print the same texts. The last two
// are followed by the command line.
struct TranslateReports {
    std::string_view axis_identifier;
    std::string_view not_found;
    std::string_view value_out_of_range;
};

// The report texts in which the generations' spellings differ.
struct GenerationReports {
    TranslateReports translate;
    // execute: an axis above the installed ones; a row whose class has no handler (each followed
    // by the number or the row).
    std::string_view wrong_axis;
    std::string_view command_not_found;
    // "CN:", "CF:" with a channel out of range.
    std::string_view wrong_channel;
    // The edge search found the reference signal.
    std::string_view reference_detected;
};

struct GenerationTraits {
    int number;   // the number the build compiles it under, and the header's AXDRV_GENERATION
    char letter;  // axdrv_<letter>
    CommandTableKind table;
    Chip chip;
    // The name of the board-status export (the export list decides which name the library shows).
    std::string_view board_status_export;
    VectorForm vector_form;

    // A caller-visible error status, set by the protocol and cleared by execute/translate.
    bool has_error_status;
    // Long waits dispatch window messages (delay_pump); otherwise every wait is a busy delay_ms.
    bool waits_pump_messages;
    // Set_BaseAddress forgets the selected axis.
    bool base_change_forgets_axis;
    // Axis 255 means "no axis named" and acts as 0 in execute; otherwise it is refused.
    bool axis255_means_all;
    // Two motor brakes on the digital port, with BrakeBits and the BN/BF commands.
    bool has_brakes;
    // Output channels on the digital port: 1 to 6 beside the two brake bits, or 1 to 8.
    int output_channels;
    // "MN:", "RET:", "SIL:" save the velocity setting around the motor-on command.
    bool motor_on_keeps_velocity;
    // "MN:", "STP:", "RET:" and "SIL:" are library-level commands.
    bool has_library_motor_commands;
    // "CN:" and "CF:" refuse a named axis (otherwise any axis digit is taken).
    bool channel_commands_refuse_axis;
    // "WA:" waits its time; otherwise it is accepted and returns at once.
    bool wait_command_waits;
    // Board_Installed puts the gain register back after its test value.
    bool board_test_restores_gain;
    // InitBoard also sets four axes and runs "SCH:" on every axis.
    bool init_board_sets_axes;
    // InitStage loads a stage type's preset (board/presets.cpp among its own sources).
    bool has_stage_presets;

    // The status bit `moving` reads, and whether `moving` answers 1 while that bit is clear.
    unsigned moving_status_bit;
    bool moving_when_bit_clear;
    // `moving` answers the other way round: 1 at rest, 0 in motion.
    bool moving_answers_inverted;

    WaitStyle wait_stop;
    // WaitStop can be cancelled with Escape (or axdrv_cancel) and then answers 3.
    bool wait_stop_sees_escape;
    EdgeSearchStyle edge_search;
    // Pause between the two samples of the measured velocity (get_v and the TV command), in ms.
    int velocity_sample_pause_ms;

    GenerationReports reports;
};

// Where a generation's value is unsound in itself.
consteval bool traits_consistent(const GenerationTraits& t) {
    return t.output_channels == (t.has_brakes ? 6 : 8) &&
           (t.wait_stop == WaitStyle::Pumped || !t.wait_stop_sees_escape);
}

}  // namespace tx390
