/*
 * tx390 — extensions of the driver library on Linux.
 *
 * Linux has no asynchronous key state to read, so the cancel request that Escape gives on
 * Windows comes from the application instead. These exports exist in the Linux builds of
 * every generation.
 */
#ifndef TX390_AXDRV_EXT_H
#define TX390_AXDRV_EXT_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Raises the cancel request, which the library reads exactly as an Escape press: the edge search
 * (FEP, FEN, AutoFindEdge) stops the axis and ends with "Find Edge canceled" (code 230 where the
 * generation keeps an error status), and axdrv_c's WaitStop ends the wait of the axis it is
 * polling with result 3. The WaitStop of axdrv_b and axdrv_a looks at no key and ignores the
 * request too. Like a key press, a request is consumed by the next poll that reads it, and a
 * request raised before a wait or a search begins does not count: each of them drops any
 * earlier request when it starts.
 *
 * Safe to call from a signal handler (for example on SIGINT) and from any thread while another
 * thread is inside the library: it only stores to a lock-free atomic flag, takes no lock and
 * makes no system call.
 */
void axdrv_cancel(void);

#ifdef __cplusplus
}
#endif

#endif /* TX390_AXDRV_EXT_H */
