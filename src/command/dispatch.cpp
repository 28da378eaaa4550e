// The dispatch table of the library-level commands, by opcode byte.
#include <array>

#include "base/generation.h"
#include "command/commands.h"
#include "command/executor.h"

namespace tx390 {

namespace {

constexpr std::array<Handler, 256> make_dispatch() {
    std::array<Handler, 256> d{};
    for (const Route& r : kLibraryCommands) {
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
