/* The public header must compile as plain C and the API be callable from it. */
#include "tx390sim.h"

int tx390sim_c_header_smoke(void) {
    if (tx390sim_configure("mode=fast") != 0) return -1;
    return tx390sim_port_in(529);
}
