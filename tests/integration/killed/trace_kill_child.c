/* Calls set_DOUT(5) twice, says so on stdout, and waits to be killed. */
#include <unistd.h>

#include "tx390/axdrv.h"

int main(void) {
    set_DOUT(5);
    set_DOUT(5);
    if (write(1, "returned\n", 9) != 9) return 1;
    for (;;) pause();
}
