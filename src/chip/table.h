// The command table of the generation being built, and the rows that other code takes by
// position, named so that no caller counts rows.
#pragma once

#include "base/generation.h"
#include "chip/table_a.h"
#include "chip/table_full.h"
#include "port/protocol.h"

namespace tx390 {

constexpr const auto& command_table() {
    if constexpr (kTraits.table == CommandTableKind::Derived100) {
        return kTableA;
    } else {
        return kFullCommandTable;
    }
}

inline constexpr const auto& CommandTable = command_table();

namespace row {
consteval CommandEntry at(std::string_view name) {
    return CommandTable[row_of(CommandTable, name)];
}
inline constexpr CommandEntry TP = at("TP:");
inline constexpr CommandEntry TT = at("TT:");
inline constexpr CommandEntry MA = at("MA:");
inline constexpr CommandEntry SV = at("SV:");
inline constexpr CommandEntry GH = at("GH:");
inline constexpr CommandEntry TX = at("TX:");
inline constexpr CommandEntry MN = at("MN:");
inline constexpr CommandEntry MF = at("MF:");
inline constexpr CommandEntry CLR = at("CLR:");
inline constexpr CommandEntry ST = at("ST:");
inline constexpr CommandEntry SA = at("SA:");
inline constexpr CommandEntry TY = at("TY:");
inline constexpr CommandEntry GPP = at("GPP:");
inline constexpr CommandEntry DP = at("DP:");
inline constexpr CommandEntry DD = at("DD:");
inline constexpr CommandEntry DI = at("DI:");
inline constexpr CommandEntry DL = at("DL:");
inline constexpr CommandEntry GP = at("GP:");
inline constexpr CommandEntry SYN = at("SYN:");
inline constexpr CommandEntry SCH = at("SCH:");
inline constexpr CommandEntry SOP = at("SOP:");
inline constexpr CommandEntry SOH = at("SOH:");
inline constexpr CommandEntry FEP = at("FEP:");
inline constexpr CommandEntry FEN = at("FEN:");
}  // namespace row

// A row's opcode byte is the same in this generation's table as in the full table (where the
// full table has the row): the opcodes are taken from the full table (chip/opcodes.h).
consteval bool opcodes_agree_with_full_table() {
    for (const CommandEntry& e : CommandTable) {
        for (const CommandEntry& f : kFullCommandTable) {
            if (entry_name(f) == entry_name(e) && entry_opcode(f) != entry_opcode(e)) return false;
        }
    }
    return true;
}
static_assert(opcodes_agree_with_full_table());

// The protocol's own name for the reset is the opcode of its row.
static_assert(kInterfaceReset == entry_opcode(row::at("RT: ")));

// The positions the newest table documents for the rows other code relies on.
static_assert(row_of(kFullCommandTable, "TP:") == 0 && row_of(kFullCommandTable, "TT:") == 2 &&
              row_of(kFullCommandTable, "MA:") == 5 && row_of(kFullCommandTable, "SV:") == 6 &&
              row_of(kFullCommandTable, "GH:") == 9 && row_of(kFullCommandTable, "TX:") == 10 &&
              row_of(kFullCommandTable, "MN:") == 12 && row_of(kFullCommandTable, "MF:") == 13 &&
              row_of(kFullCommandTable, "CLR:") == 15 && row_of(kFullCommandTable, "ST:") == 16 &&
              row_of(kFullCommandTable, "SA:") == 17 && row_of(kFullCommandTable, "TY:") == 19 &&
              row_of(kFullCommandTable, "GPP:") == 20 && row_of(kFullCommandTable, "DP:") == 35 &&
              row_of(kFullCommandTable, "DD:") == 36 && row_of(kFullCommandTable, "DI:") == 37 &&
              row_of(kFullCommandTable, "DL:") == 39 && row_of(kFullCommandTable, "GP:") == 40 &&
              row_of(kFullCommandTable, "SYN:") == 58 && row_of(kFullCommandTable, "SCH:") == 60 &&
              row_of(kFullCommandTable, "SOP:") == 82 && row_of(kFullCommandTable, "SOH:") == 83 &&
              row_of(kFullCommandTable, "FEP:") == 95 && row_of(kFullCommandTable, "FEN:") == 96 &&
              row_of(kFullCommandTable, "BN:") == 98 && row_of(kFullCommandTable, "BF:") == 99);

}  // namespace tx390

namespace tx390::row {
// Brake rows exist only in the tables of the generations with brakes.
inline constexpr CommandEntry BN = kFullCommandTable[row_of(kFullCommandTable, "BN:")];
inline constexpr CommandEntry BF = kFullCommandTable[row_of(kFullCommandTable, "BF:")];
}  // namespace tx390::row
