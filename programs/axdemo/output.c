#include "output.h"

#include <errno.h>
#include <stdio.h>

/* Kept at the first failure: the stream forgets what it could not write, so a later flush
 * succeeds, and errno soon tells of something else. */
static int g_error = 0;

void flush_output(void) {
    if (fflush(stdout) != 0 && g_error == 0) g_error = errno != 0 ? errno : EIO;
}

int output_error(void) {
    flush_output();
    /* A write that failed inside printf, with nothing written after it, leaves only the
     * stream's error flag. */
    if (g_error == 0 && ferror(stdout)) g_error = EIO;
    return g_error;
}
