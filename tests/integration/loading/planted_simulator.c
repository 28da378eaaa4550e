/* A library planted under the simulated board's file names where the driver must never look:
 * its constructor tells when it is loaded all the same. */
#include <unistd.h>

__attribute__((constructor)) static void tell_loaded(void) {
    static const char line[] = "planted simulator loaded\n";
    if (write(2, line, sizeof line - 1) < 0) return;
}
