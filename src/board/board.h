#pragma once

namespace tx390 {

// The load-time step: choose the platform backend, set the default base address and count the
// chip's axes. Never fails. On the simulated board under Windows the last two wait for the
// first call into the library (platform::attach).
void library_attach();

// Only the load-time count: base address and axis count, on the backend already installed.
void initialise_library_state();

}  // namespace tx390
