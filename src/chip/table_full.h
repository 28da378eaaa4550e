// The 102-row command table of axdrv_c and axdrv_b, in its fixed order.
#pragma once

#include "chip/entry.h"

namespace tx390 {

// Maps each command name to a 16-bit code whose high byte selects how the executor runs the row:
// 0x01, 0x02 and 0x0C go straight to the chip with the low byte as opcode, and other classes are
// dispatched by that byte. Order matters: make_table_a copies the first 97 rows, so a row inserted
// before "SAP:" pushes "FEN:" out of its copy, and the position checks in chip/table.h fail too.
// Names identify rows, opcodes do not: "GIP:" and "TX:" share 0x0236, so both do the same read and
// differ only in the reported name. "RT: " and "GB: " include a trailing blank.
inline constexpr std::array<CommandEntry, 102> kFullCommandTable = {
    make_entry(0x0237, "TP:"),  make_entry(0x0267, "GLS:"), make_entry(0x024A, "TT:"),
    make_entry(0x0231, "TS:"),  make_entry(0x0236, "GIP:"), make_entry(0x1410, "MA:"),
    make_entry(0x0E11, "SV:"),  make_entry(0x0249, "GMO:"), make_entry(0x14E1, "MR:"),
    make_entry(0x14E2, "GH:"),  make_entry(0x0236, "TX:"),  make_entry(0x14E3, "WS:"),
    make_entry(0x1443, "MN:"),  make_entry(0x0142, "MF:"),  make_entry(0x14E4, "TV:"),
    make_entry(0x0133, "CLR:"), make_entry(0x14E5, "ST:"),  make_entry(0x0E12, "SA:"),
    make_entry(0x013F, "DH:"),  make_entry(0x044B, "TY:"),  make_entry(0x021D, "GPP:"),
    make_entry(0x051E, "GPV:"), make_entry(0x0260, "TF:"),  make_entry(0x0139, "RT: "),
    make_entry(0x0257, "GB: "), make_entry(0x0230, "GIR:"), make_entry(0x015C, "SAN:"),
    make_entry(0x015D, "SAF:"), make_entry(0x044C, "TL:"),  make_entry(0x0145, "ASN:"),
    make_entry(0x0144, "ASF:"), make_entry(0x0C62, "SMO:"), make_entry(0x14E6, "TE:"),
    make_entry(0x0121, "SFP:"), make_entry(0x0122, "SFV:"), make_entry(0x0C25, "DP:"),
    make_entry(0x0C27, "DD:"),  make_entry(0x0C26, "DI:"),  make_entry(0x0C2B, "DF:"),
    make_entry(0x0C28, "DL:"),  make_entry(0x0250, "GP:"),  make_entry(0x0252, "GD:"),
    make_entry(0x0251, "GI:"),  make_entry(0x0254, "GF:"),  make_entry(0x0253, "GL:"),
    make_entry(0x0255, "GPE:"), make_entry(0x022E, "GSI:"), make_entry(0x0C32, "RTI:"),
    make_entry(0x0256, "GIM:"), make_entry(0x14E7, "TG:"),  make_entry(0x0164, "SCI:"),
    make_entry(0x0170, "LE:"),  make_entry(0x0171, "LD:"),  make_entry(0x010B, "SPS:"),
    make_entry(0x0109, "SPT:"), make_entry(0x0C15, "SMA:"), make_entry(0x024F, "GMA:"),
    make_entry(0x1446, "STP:"), make_entry(0x0147, "SYN:"), make_entry(0x0C29, "SPE:"),
    make_entry(0x0165, "SCH:"), make_entry(0x0C66, "SLS:"), make_entry(0x026C, "VE:"),
    make_entry(0x023E, "GTI:"), make_entry(0x14E8, "WA:"),  make_entry(0x0117, "SBT:"),
    make_entry(0x0118, "SBP:"), make_entry(0x0119, "SBN:"), make_entry(0x011B, "SBA:"),
    make_entry(0x011C, "SBC:"), make_entry(0x016D, "SBF:"), make_entry(0x0C16, "SB:"),
    make_entry(0x0C2F, "SIM:"), make_entry(0x0658, "GJ:"),  make_entry(0x1013, "SJ:"),
    make_entry(0x0F14, "SRA:"), make_entry(0x0559, "GRA:"), make_entry(0x010A, "SPV:"),
    make_entry(0x010C, "SPG:"), make_entry(0x14E9, "SL:"),  make_entry(0x0141, "AN:"),
    make_entry(0x0140, "AF:"),  make_entry(0x013C, "SOP:"), make_entry(0x013B, "SOH:"),
    make_entry(0x0C38, "SST:"), make_entry(0x0261, "GT:"),  make_entry(0x026E, "GOM:"),
    make_entry(0x14EA, "TZ:"),  make_entry(0x14EB, "TC:"),  make_entry(0x14EC, "CN:"),
    make_entry(0x14ED, "CF:"),  make_entry(0x14EE, "IV:"),  make_entry(0x14EF, "AB:"),
    make_entry(0x14F0, "WC:"),  make_entry(0x14F1, "WT:"),  make_entry(0x14F2, "FEP:"),
    make_entry(0x14F3, "FEN:"), make_entry(0x0C4D, "SAP:"), make_entry(0x14F4, "BN:"),
    make_entry(0x14F5, "BF:"),  make_entry(0x14F6, "RET:"), make_entry(0x14F7, "SIL:"),
};

}  // namespace tx390
