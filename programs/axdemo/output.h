/* The demo's standard output, flushed wherever a person should see what it holds, and the first
 * error writing it (a closed standard output, a full disk). */
#ifndef TX390_DEMO_OUTPUT_H
#define TX390_DEMO_OUTPUT_H

/* fflush(stdout), keeping the reason of the first failure. */
void flush_output(void);

/* Flushes once more; then 0 when every write succeeded, else the errno value of the first that
 * failed. */
int output_error(void);

#endif
