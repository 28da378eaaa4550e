// The text command front end: one command line split into axis, mnemonic and value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/generation.h"
#include "exports/exports.h"

namespace tx390 {

// Of the kTextLook characters looked at (exports/exports.h), only the trimmed first 16 count.
inline constexpr std::size_t kCommandLineMax = 16;

// The table row reached by an exact mnemonic (upper case, no colon), or null. Two-character
// mnemonics are compared with the two-letter names, all others with the three-letter names.
const CommandEntry* find_row(std::string_view mnemonic);

struct ParsedCommand {
    // OutOfRange: a row was found, but the number typed does not fit 32 bits.
    enum class Outcome : uint8_t { Found, BadAxis, NotFound, OutOfRange };
    Outcome outcome = Outcome::NotFound;
    uint8_t axis = 0;  // the axis digit, or the "no axis named" value of the generation
    const CommandEntry* entry = nullptr;
    int32_t value = 0;  // 0 unless Found
    // The command line as given (trimmed and cut); it points into the caller's text.
    std::string_view line;
    char mnemonic[kCommandLineMax]{};
    std::size_t mnemonic_length = 0;

    std::string_view mnemonic_view() const { return {mnemonic, mnemonic_length}; }
};

// Splits a command text (null counts as empty); runs nothing.
ParsedCommand parse_command(const char* text);

}  // namespace tx390
