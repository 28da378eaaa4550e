// axdrv_a, the oldest generation: the older chip, the 100-row table, no error status, no brakes.
#pragma once

#include "generations/traits.h"

namespace tx390::generations {

// Fixes at compile time the choices that the motion code branches on. With the comparing wait,
// WaitStop polls every 5 ms and answers 1 at the target, 0 when it gives up and 2 for an axis
// above the installed ones. Motion is read from a bit that counts while clear: a status word of
// 0x0000 makes `moving` answer 1, and 0x0001 makes it answer 0.
inline constexpr GenerationTraits a{
    .number = 1,
    .letter = 'a',
    .table = CommandTableKind::Derived100,
    .chip = Chip::Older,
    .board_status_export = "StatusBoard",
    .vector_form = VectorForm::Axes12VelocityFirst,
    .has_error_status = false,
    .waits_pump_messages = false,
    .base_change_forgets_axis = false,
    .axis255_means_all = false,
    .has_brakes = false,
    .output_channels = 8,
    .motor_on_keeps_velocity = false,
    .has_library_motor_commands = false,
    .channel_commands_refuse_axis = false,
    .wait_command_waits = false,
    .board_test_restores_gain = false,
    .init_board_sets_axes = false,
    .has_stage_presets = false,
    .moving_status_bit = 0x0001,
    .moving_when_bit_clear = true,
    .moving_answers_inverted = false,
    .wait_stop = WaitStyle::Comparing,
    .wait_stop_sees_escape = false,
    .edge_search = EdgeSearchStyle::ReferenceOnly,
    .velocity_sample_pause_ms = 2,
    .reports = {.translate = {.axis_identifier = "ERROR(translate): Axis identifier",
                              .not_found = "ERROR(translate): Command not found: ",
                              .value_out_of_range = "ERROR(translate): Value out of range: "},
                .wrong_axis = "ERROR in [EXECUTE]: wrong axis number ",
                .command_not_found = "ERROR in [execute]: Command not found: ",
                .wrong_channel = "ERROR: Wrong channel specified",
                .reference_detected = "Reference signal detected"},
};
// Eight channels pass only because has_brakes is false; setting that flag alone would compare 8
// with 6 and stop the build.
static_assert(traits_consistent(a));

}  // namespace tx390::generations
