/* The smallest program for the load-time benchmark: built once on its own (an empty process)
 * and once linked against each library, whose load-time step then runs before main. */
#ifdef LINKS_THE_LIBRARY
#include "tx390/axdrv.h"
#endif

int main(int argc, char** argv) {
    (void)argv;
#ifdef LINKS_THE_LIBRARY
    /* Never taken: a reference keeps the library among the program's needed objects. */
    if (argc > 1000) return Board_Installed();
#endif
    return argc > 1000;
}
