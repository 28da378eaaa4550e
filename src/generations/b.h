// axdrv_b: the newer chip without the newest library's extras; its `moving` answers the other way
// round.
#pragma once

#include "generations/c.h"
#include "generations/traits.h"

namespace tx390::generations {

// Selects a pumped wait that ignores the Escape key, so WaitStop answers 3 only on the
// application's cancel request. The status bit is the one c reads, in the opposite sense: with
// 0x0400 set, `moving` answers 0 here and 1 there. The report texts are copied from c at compile
// time, so an edit there changes both.
inline constexpr GenerationTraits b{
    .number = 2,
    .letter = 'b',
    .table = CommandTableKind::Full,
    .chip = Chip::Newer,
    .board_status_export = "StatusBoard",
    .vector_form = VectorForm::VelocityOnly,
    .has_error_status = true,
    .waits_pump_messages = true,
    .base_change_forgets_axis = true,
    .axis255_means_all = true,
    .has_brakes = true,
    .output_channels = 6,
    .motor_on_keeps_velocity = false,
    .has_library_motor_commands = true,
    .channel_commands_refuse_axis = true,
    .wait_command_waits = true,
    .board_test_restores_gain = true,
    .init_board_sets_axes = true,
    .has_stage_presets = false,
    .moving_status_bit = 0x0400,
    .moving_when_bit_clear = true,
    .moving_answers_inverted = true,
    .wait_stop = WaitStyle::Pumped,
    .wait_stop_sees_escape = false,
    .edge_search = EdgeSearchStyle::WithLimits,
    .velocity_sample_pause_ms = 5,
    .reports = c.reports,  // the newest generation's spellings
};
// The pumped wait meets the second condition whatever the Escape flag says.
static_assert(traits_consistent(b));

}  // namespace tx390::generations
