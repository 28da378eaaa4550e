// Compile-time helpers for command table rows.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "exports/exports.h"

namespace tx390 {

template <std::size_t N>
constexpr CommandEntry make_entry(uint16_t code, const char (&name)[N]) {
    static_assert(N - 1 <= 5, "a row name has at most five characters");
    CommandEntry e{code, static_cast<uint8_t>(N - 1), {}};
    for (std::size_t i = 0; i + 1 < N; ++i) e.Name[i] = name[i];
    return e;
}

// The Name as stored, never more than the five bytes the record holds.
constexpr std::string_view entry_name(const CommandEntry& e) {
    const std::size_t length = e.NameLength <= 5 ? e.NameLength : 5;
    return std::string_view(e.Name, length);
}

// The mnemonic a row is reached by: its Name without the colon (and the blank behind it).
constexpr std::string_view entry_mnemonic(const CommandEntry& e) {
    std::string_view n = entry_name(e);
    while (!n.empty() && (n.back() == ' ' || n.back() == ':')) n.remove_suffix(1);
    return n;
}

constexpr uint8_t entry_class(const CommandEntry& e) {
    return static_cast<uint8_t>(e.Code >> 8);
}
constexpr uint8_t entry_opcode(const CommandEntry& e) {
    return static_cast<uint8_t>(e.Code);
}

// Row index of a name in a table, found when the library is compiled: a name that is not there
// fails the build where it is asked for, and can never be looked up (or throw) at run time.
template <std::size_t N>
consteval std::size_t row_of(const std::array<CommandEntry, N>& table, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (entry_name(table[i]) == name) return i;
    }
    throw "row not in the command table";
}

}  // namespace tx390
