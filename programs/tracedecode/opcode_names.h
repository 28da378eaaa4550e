// The QMC opcodes by name: the command table rows that carry each opcode, and what the chip does
// with it, for the decoder's report ("command 17 (SV: set velocity) value 120000").
#pragma once

#include <cstdint>
#include <string>

namespace tracedecode {

// "SV: set velocity", "GIP/TX: captured position", "update" (an opcode of no row), "SBT" (a
// row whose effect inside the chip is not documented), or "" for an opcode without a name.
std::string opcode_name(std::uint8_t opcode);

// The opcode as the report shows it: "17 (SV: set velocity)", or "200" without a name.
std::string named_opcode(std::uint8_t opcode);

}  // namespace tracedecode
