/*
 * Defines the one library-wide state object, constant-initialised, and its reset.
 */
#include "base/state.h"

namespace tx390 {

constinit LibraryState detail::g_state;

void reset_state() {
    detail::g_state = LibraryState{};
}

}  // namespace tx390
