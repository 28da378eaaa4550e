// Load-time initialisation of the shared library. Only the shared library carries it, so that
// unit tests link the same modules and set up the library state themselves.
#include "board/board.h"

namespace {

__attribute__((constructor)) void on_library_load() {
    tx390::library_attach();
}

}  // namespace
