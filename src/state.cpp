/*
 * Holds the library's one state object and restores its defaults.
 */
#include "state.h"

namespace tx390 {

namespace {
constinit LibraryState g_state;
}

LibraryState& state() {
    return g_state;
}

void reset_state() {
    // Assigned in place, so references from state() stay valid.
    g_state = LibraryState{};
}

}  // namespace tx390
