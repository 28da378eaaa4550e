#include "opcode_names.h"

#include <array>
#include <string_view>

namespace tracedecode {

namespace {

// One opcode: the command table rows whose Code carries it (their names without the colon), and
// its effect as the chip's documentation names it. Either may be empty: 26 and 91 belong to no
// row, and the chip's documentation says nothing of what many rows do inside it.
struct OpcodeName {
    std::uint8_t opcode;
    std::string_view rows;
    std::string_view meaning;
};

constexpr OpcodeName kNames[] = {
    // two-word commands
    {16, "MA", "set target position"},
    {17, "SV", "set velocity"},
    {18, "SA", "set acceleration"},
    {19, "SJ", "set jerk"},
    {20, "SRA", "set ratio"},
    {22, "SB", "set breakpoint"},
    {77, "SAP", "set actual position"},
    // one-word commands
    {21, "SMA", "set maximum acceleration"},
    {37, "DP", "set proportional gain"},
    {38, "DI", "set integral gain"},
    {39, "DD", "set derivative gain"},
    {40, "DL", ""},
    {41, "SPE", ""},
    {43, "DF", ""},
    {47, "SIM", ""},
    {50, "RTI", ""},
    {56, "SST", ""},
    {42, "DV", ""},  // axdrv_a's row; the older chip reads it back with 90
    {91, "", "update the axes of the mask"},
    {98, "SMO", ""},
    {102, "SLS", "set limit configuration"},
    // bare commands
    {9, "SPT", "set profile mode"},
    {10, "SPV", "set profile mode"},
    {11, "SPS", "set profile mode"},
    {12, "SPG", "set profile mode"},
    {23, "SBT", ""},
    {24, "SBP", ""},
    {25, "SBN", ""},
    {26, "", "update"},
    {27, "SBA", ""},
    {28, "SBC", ""},
    {33, "SFP", ""},
    {34, "SFV", ""},
    {51, "CLR", "clear event bits"},
    {57, "RT", "reset the host interface"},
    {59, "SOH", "amplifier mode"},
    {60, "SOP", "amplifier mode"},
    {61, "SOT", ""},  // axdrv_a's row, a bare command of the older chip
    {63, "DH", "define home"},
    {64, "AF", ""},
    {65, "AN", ""},
    {66, "MF", "motor off"},
    {67, "MN", "motor on"},
    {68, "ASF", ""},
    {69, "ASN", ""},
    {70, "STP", "stop"},
    {71, "SYN", ""},
    {92, "SAN", ""},
    {93, "SAF", ""},
    {100, "SCI", ""},
    {101, "SCH", ""},
    {109, "SBF", ""},
    {112, "LE", "limit switches on"},
    {113, "LD", "limit switches off"},
    // long reads
    {29, "GPP", "commanded position"},
    {30, "GPV", "commanded velocity"},
    {54, "GIP/TX", "captured position"},
    {55, "TP", "actual position"},
    {62, "GTI", "time counter"},
    {74, "TT", "target position"},
    {75, "TY", "velocity setting"},
    {76, "TL", "acceleration setting"},
    {87, "GB", "breakpoint"},
    {88, "GJ", "jerk"},
    {89, "GRA", "ratio"},
    // word reads
    {48, "GIR", "event bits"},
    {49, "TS", "status word"},
    {73, "GMO", "profile mode"},
    {79, "GMA", "maximum acceleration"},
    {80, "GP", "proportional gain"},
    {81, "GI", "integral gain"},
    {82, "GD", "derivative gain"},
    {83, "GL", ""},
    {84, "GF", ""},
    {85, "GPE", ""},
    {86, "GIM", ""},
    {97, "GT", ""},
    {90, "GV", ""},  // axdrv_a's row: the older chip's read of what 42 wrote
    {103, "GLS", "limit word"},
    {108, "VE", "version word"},
    {110, "GOM", ""},
    // signed word reads
    {46, "GSI", "motor output"},
    {96, "TF", "position error"},
};

constexpr std::array<const OpcodeName*, 256> make_index() {
    std::array<const OpcodeName*, 256> index{};
    for (const OpcodeName& n : kNames) index[n.opcode] = &n;
    return index;
}

constexpr std::array<const OpcodeName*, 256> kIndex = make_index();

constexpr bool each_opcode_once() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        for (std::size_t j = i + 1; j < std::size(kNames); ++j)
            if (kNames[i].opcode == kNames[j].opcode) return false;
    return true;
}
static_assert(each_opcode_once(), "an opcode named twice");

}  // namespace

std::string opcode_name(std::uint8_t opcode) {
    const OpcodeName* n = kIndex[opcode];
    if (n == nullptr) return "";
    std::string name(n->rows);
    if (!n->rows.empty() && !n->meaning.empty()) name += ": ";
    name += n->meaning;
    return name;
}

std::string named_opcode(std::uint8_t opcode) {
    const std::string name = opcode_name(opcode);
    return std::to_string(opcode) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace tracedecode
