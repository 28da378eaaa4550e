// axdrv_a's 100-row command table: the full table with its older rows. MN is a plain chip action,
// DV, GV and SOT exist, CLP stands where STP stands, and SAP, BN, BF, RET and SIL do not exist.
#pragma once

#include "chip/table_full.h"

namespace tx390 {

namespace detail {

constexpr std::array<CommandEntry, 100> make_table_a() {
    std::array<CommandEntry, 100> t{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < 97; ++i) {  // rows from "SAP:" on do not exist
        const CommandEntry& e = kFullCommandTable[i];
        const std::string_view name = entry_name(e);
        if (name == "MN:") {
            t[n++] = make_entry(0x0143, "MN:");
        } else if (name == "STP:") {
            t[n++] = make_entry(0x0146, "CLP:");
        } else if (name == "DF:") {
            t[n++] = make_entry(0x0C2A, "DV:");
            t[n++] = e;
        } else if (name == "GF:") {
            t[n++] = make_entry(0x025A, "GV:");
            t[n++] = e;
        } else if (name == "SOH:") {
            t[n++] = make_entry(0x013D, "SOT:");
            t[n++] = e;
        } else {
            t[n++] = e;
        }
    }
    if (n != t.size()) throw "table_a must have exactly 100 rows";
    return t;
}

}  // namespace detail

inline constexpr std::array<CommandEntry, 100> kTableA = detail::make_table_a();

static_assert(entry_name(kTableA[12]) == "MN:" && kTableA[12].Code == 0x0143);
static_assert(entry_name(kTableA[38]) == "DV:" && entry_name(kTableA[44]) == "GV:");
static_assert(entry_name(kTableA[59]) == "CLP:" && entry_name(kTableA[85]) == "SOT:");
static_assert(entry_name(kTableA[98]) == "FEP:" && entry_name(kTableA[99]) == "FEN:");

}  // namespace tx390
