#pragma once

#include <cstdint>

#include "command/executor.h"

namespace tx390 {

// One entry of the dispatch table: a library command number (or chip opcode) and its handler.
struct Route {
    uint8_t opcode;
    Handler handler;
};

}  // namespace tx390
