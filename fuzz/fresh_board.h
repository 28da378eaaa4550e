// How the driver harnesses start every input: the generation under test on a simulated board
// just powered up in fast mode, linked into the harness (no shared library, no load-time step),
// so that runs are fast, deterministic and carry nothing over from the input before.
#pragma once

#include <cstdint>

#include "exports/exports.h"

namespace tx390::fuzz {

// Powers up the board with `axes` axes (1..8) and brings the library to the state its load-time
// step leaves (base address 528, the axes counted).
void start_on_fresh_board(int axes = 4);

// "WA:" waits its value in simulated milliseconds, one clock read each: a value of 2^31 keeps one
// input busy for minutes, which is the command doing what it is asked, not a fault. The harnesses
// leave out the inputs that would wait longer than a second.
bool waits_too_long(const CommandEntry& entry, int32_t value);

}  // namespace tx390::fuzz
