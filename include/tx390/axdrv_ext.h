/*
 * tx390 — extensions of the driver library beyond its specified export tables.
 *
 * The cancel request: the library's edge search and axdrv_c's WaitStop end when the user
 * presses Escape. An application that has no key to offer (a Linux program, a service, a
 * script, a Ctrl-C handler) raises the same request with axdrv_cancel(), which also ends every
 * wait that no key reaches.
 *
 * Include after tx390/axdrv.h, or define AXDRV_GENERATION (3 = axdrv_c, the default, 2 =
 * axdrv_b, 1 = axdrv_a) before including this header, as for tx390/axdrv.h.
 */
#ifndef TX390_AXDRV_EXT_H
#define TX390_AXDRV_EXT_H

#ifndef AXDRV_GENERATION
#define AXDRV_GENERATION 3
#endif

#ifdef _WIN32
#include <stdio.h>
#include <windows.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * axdrv_cancel() raises the cancel request. Where Escape ends a wait, the library reads it
 * exactly as an Escape press: the edge search (FEP, FEN, AutoFindEdge) stops the axis and ends
 * with "Find Edge canceled" (code 230 where the generation keeps an error status), and axdrv_c's
 * WaitStop ends the wait of the axis it is polling with result 3. It also ends, at their next
 * poll, the waits that look at no key: the text commands WS, WT (no pulse follows), WA and WC
 * end with the report "Wait canceled" and code 233; axdrv_b's WaitStop answers 3, axdrv_a's
 * answers 0 (its "given up"). Like a key press, a request is consumed by the next poll that
 * reads it, and a request raised before a wait or a search begins does not count: each of them
 * drops any earlier request when it starts.
 *
 * Safe to call from any thread while another thread is inside the library, and from a signal
 * handler (for example on SIGINT) or a console control handler: it takes no lock of the
 * library's.
 *
 * Linux: an export of every generation's library; it stores to a lock-free atomic flag and makes
 * no system call.
 *
 * Windows: the DLLs export exactly their fixed tables, so this is an inline function of this
 * header instead. Each DLL creates, when it is loaded, an auto-reset event named by
 * axdrv_cancel_event_name() for its generation and the process; axdrv_cancel() sets it. A
 * program that does not use this header (ctypes, another language) sets the same event:
 * "Local\axdrv_c.cancel.<process id in decimal>" (axdrv_b, axdrv_a likewise). Before the
 * library is loaded there is no event and the call does nothing.
 */
#ifdef _WIN32

static inline void axdrv_cancel_event_name(char* name, size_t size, unsigned long process_id) {
    snprintf(name, size, "Local\\axdrv_%c.cancel.%lu",
             AXDRV_GENERATION == 3 ? 'c' : AXDRV_GENERATION == 2 ? 'b' : 'a', process_id);
}

static inline void axdrv_cancel(void) {
    char name[64];
    HANDLE event;
    axdrv_cancel_event_name(name, sizeof name, GetCurrentProcessId());
    event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (event != NULL) {
        SetEvent(event);
        CloseHandle(event);
    }
}

#else

void axdrv_cancel(void);

#endif

#ifdef __cplusplus
}
#endif

#endif /* TX390_AXDRV_EXT_H */
