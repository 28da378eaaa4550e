// The dispatch table of the library-level commands, by opcode byte.
#include <array>

#include "base/generation.h"
#include "chip/table.h"
#include "command/commands.h"
#include "command/executor.h"

namespace tx390 {

namespace {

// Whether the generation's own table has a row of that opcode: a route names its row in the full
// table, and a route for a row this generation lacks would be dead code that looks alive.
constexpr bool in_own_table(uint8_t opcode) {
    for (const CommandEntry& e : CommandTable) {
        if (entry_opcode(e) == opcode) return true;
    }
    return false;
}

constexpr std::array<Handler, 256> make_dispatch() {
    std::array<Handler, 256> d{};
    for (const Route& r : kLibraryCommands) {
        if (!in_own_table(r.opcode)) throw "a library command routes a row its table lacks";
        if (d[r.opcode] != nullptr) throw "two library commands claim one opcode";
        d[r.opcode] = r.handler;
    }
    return d;
}

}  // namespace

Handler dispatch_handler(uint8_t opcode) {
    static constexpr std::array<Handler, 256> kDispatch = make_dispatch();
    return kDispatch[opcode];
}

}  // namespace tx390
