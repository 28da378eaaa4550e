/* The driver's modules linked into a program (as the unit tests and benchmarks link them): says
 * whether the simulated board answers, which it does only when the driver found the real one. */
#include <stdio.h>

#include "tx390/axdrv.h"

int main(void) {
    printf("board answers: %d\n", (int)(Board_Installed() & 0xFF));
    return 0;
}
