// axdrv_c, the newest generation.
#pragma once

#include "generations/traits.h"

namespace tx390::generations {

// Selects a pumped wait with Escape enabled, which WaitStop decides at each poll in a fixed order:
// 3 for a cancel or Escape, 2 at the target, 1 when `moving` answers 0. An axis that has stopped
// exactly at its target therefore gives 2, not 1. The initializers must follow the field order of
// GenerationTraits, and a plain field left out would silently become zero or false.
inline constexpr GenerationTraits c{
    .number = 3,
    .letter = 'c',
    .table = CommandTableKind::Full,
    .chip = Chip::Newer,
    .board_status_export = "get_BoardStatus",
    .vector_form = VectorForm::WithAcceleration,
    .has_error_status = true,
    .waits_pump_messages = true,
    .base_change_forgets_axis = true,
    .axis255_means_all = true,
    .has_brakes = true,
    .output_channels = 6,
    .motor_on_keeps_velocity = true,
    .has_library_motor_commands = true,
    .channel_commands_refuse_axis = true,
    .wait_command_waits = true,
    .board_test_restores_gain = true,
    .init_board_sets_axes = true,
    .has_stage_presets = true,
    .moving_status_bit = 0x0400,
    .moving_when_bit_clear = false,
    .moving_answers_inverted = false,
    .wait_stop = WaitStyle::Pumped,
    .wait_stop_sees_escape = true,
    .edge_search = EdgeSearchStyle::WithLimits,
    .velocity_sample_pause_ms = 5,
    .reports = {.translate = {.axis_identifier = "ERROR[translate]: Axis identifier",
                              .not_found = "ERROR[translate]: Command not found: ",
                              .value_out_of_range = "ERROR[translate]: Value out of range: "},
                .wrong_axis = "ERROR[EXECUTE]: wrong axis number ",
                .command_not_found = "ERROR[execute]: Command not found: ",
                .wrong_channel = "ERROR: Wrong channel number",
                .reference_detected = "Reference Signal detected"},
};
static_assert(traits_consistent(c));

}  // namespace tx390::generations
