// Stage presets: servo and motion parameters for the kinds of positioning stage the board drives.
#include <array>
#include <cstdint>

#include "chip/opcodes.h"
#include "chip/table.h"
#include "command/executor.h"
#include "command/report.h"
#include "exports/exports.h"
#include "platform/platform.h"
#include "port/protocol.h"

namespace tx390 {

// The programs and the bindings offer presets only where the traits say InitStage is built.
static_assert(kTraits.has_stage_presets, "a generation that builds InitStage has stage presets");

namespace {

// One stage type's line: the eight rows always come in this order, DP, DI, DD (integral gain
// before derivative gain), SA, the amplifier mode, the brake, the motor, SV.
struct Preset {
    uint8_t stage_type;
    int32_t p_gain;
    int32_t i_gain;
    int32_t d_gain;
    int32_t acceleration;
    CommandEntry amplifier;
    CommandEntry brake;
    CommandEntry motor;
    int32_t velocity;
};

// Values as a text command takes them ("SV:" 6000 is 6000 counts a second); the executor converts
// velocity and acceleration into chip units. Type 15 is type 5 with the brake engaged and the
// motor off.
constexpr std::array<Preset, 6> kPresets = {{
    {1, 300, 15, 400, 25, row::SOH, row::BF, row::MN, 6000},
    {2, 250, 25, 250, 420, row::SOH, row::BF, row::MN, 140000},
    {3, 250, 30, 700, 750, row::SOH, row::BF, row::MN, 120000},
    {4, 180, 20, 350, 950, row::SOP, row::BF, row::MN, 150000},
    {5, 35, 12, 220, 1500, row::SOP, row::BF, row::MN, 350000},
    {15, 35, 12, 220, 1500, row::SOP, row::BN, row::MF, 350000},
}};

struct PresetStep {
    CommandEntry row;
    int32_t value;
};

constexpr std::array<PresetStep, 8> steps_of(const Preset& p) {
    return {{{row::DP, p.p_gain},
             {row::DI, p.i_gain},
             {row::DD, p.d_gain},
             {row::SA, p.acceleration},
             {p.amplifier, 0},
             {p.brake, 0},
             {p.motor, 0},
             {row::SV, p.velocity}}};
}

const Preset* find_preset(uint8_t stage_type) {
    for (const Preset& p : kPresets) {
        if (p.stage_type == stage_type) return &p;
    }
    return nullptr;
}

}  // namespace

}  // namespace tx390

using namespace tx390;

// Each row runs as its text command would, so ErrorStatus afterwards is the outcome of the last
// row ("SV:"); a failing row does not stop the ones after it.
extern "C" void AXDRV_CALL InitStage(int32_t axis, int32_t stage_type) {
    ExportScope scope{__func__, axis, stage_type};
    const auto a = static_cast<uint8_t>(axis);
    select_axis(a);
    const Preset* preset = find_preset(static_cast<uint8_t>(stage_type));
    if (preset == nullptr) {
        InitAxis(axis);
        return;
    }
    set_qmc(kClear, 0);
    WorkReport work;
    for (const PresetStep& step : steps_of(*preset)) {
        execute_into(a, step.row, step.value, work.text, sizeof work.text);
    }
}
