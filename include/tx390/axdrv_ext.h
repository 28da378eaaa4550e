/*
 * tx390 — extensions of the driver library beyond its specified export tables.
 */
#ifndef TX390_AXDRV_EXT_H
#define TX390_AXDRV_EXT_H

/** @file
 * Extensions of the driver library beyond its export tables: the cancel request, and the
 * ErrorStatus codes by name (tx390/axdrv_errors.h, included here) with the text of each.
 *
 * The cancel request: the library's edge search and axdrv_c's WaitStop end when the user
 * presses Escape. An application that has no key to offer (a Linux program, a service, a
 * script, a Ctrl-C handler) raises the same request with axdrv_cancel(), which also ends every
 * wait that no key reaches.
 *
 * Include after tx390/axdrv.h, or define AXDRV_GENERATION (3 = axdrv_c, the default, 2 =
 * axdrv_b, 1 = axdrv_a) before including this header, as for tx390/axdrv.h.
 */

#ifndef AXDRV_GENERATION
/** The generation whose library the cancel request reaches: 3 axdrv_c (default), 2 axdrv_b,
 * 1 axdrv_a (as in tx390/axdrv.h). */
#define AXDRV_GENERATION 3
#endif

#include <stddef.h>
#include <string.h>

#include "tx390/axdrv_errors.h"

#ifdef _WIN32
#include <stdio.h>
#include <windows.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) || defined(AXDRV_DOXYGEN)
/** Writes the name of the cancel event of one generation's DLL in a process,
 * `Local\axdrv_<generation>.cancel.<process id in decimal>`. For a program that chooses the
 * generation at run time; axdrv_cancel_event_name() gives this header's.
 * @param generation 'c', 'b' or 'a': the DLL axdrv_c, axdrv_b or axdrv_a.
 * @param name       the caller's buffer, which receives the zero-terminated name (cut to fit).
 * @param size       the buffer's size in bytes; 64 is enough.
 * @param process_id the process whose DLL the event belongs to (GetCurrentProcessId()).
 * @par Generations
 * every generation, on Windows only. */
static inline void axdrv_cancel_event_name_of(char generation, char* name, size_t size,
                                              unsigned long process_id) {
    snprintf(name, size, "Local\\axdrv_%c.cancel.%lu", generation, process_id);
}
/** Writes the name of the cancel event of this header's generation's DLL in a process,
 * `Local\axdrv_c.cancel.<process id in decimal>` (axdrv_b, axdrv_a likewise). For a program
 * that sets the event itself; axdrv_cancel() uses it.
 * @param name       the caller's buffer, which receives the zero-terminated name (cut to fit).
 * @param size       the buffer's size in bytes; 64 is enough.
 * @param process_id the process whose DLL the event belongs to (GetCurrentProcessId()).
 * @par Generations
 * every generation, on Windows only. */
static inline void axdrv_cancel_event_name(char* name, size_t size, unsigned long process_id) {
    axdrv_cancel_event_name_of(AXDRV_GENERATION == 3   ? 'c'
                               : AXDRV_GENERATION == 2 ? 'b'
                                                       : 'a',
                               name, size, process_id);
}
#endif

#ifdef _WIN32

/* Windows: the cancel request as an inline function; documented at the declaration below. */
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

/** Raises the cancel request. Where Escape ends a wait, the library reads it
 * exactly as an Escape press: the edge search (FEP, FEN, AutoFindEdge) stops the axis and ends
 * with "Find Edge canceled" (code 230 where the generation keeps an error status), and axdrv_c's
 * WaitStop ends with result 3. It also ends, at their next poll, the waits that look at no key:
 * the text commands WS, WT (no pulse follows), WA and WC end with the report "Wait canceled"
 * and code 233; axdrv_b's WaitStop answers 3, axdrv_a's answers 0 (its "given up"). One request
 * ends every wait and search that is running when it is raised, in every thread, and the whole
 * of WaitStop(0), all axes (an Escape press ends only the axis being polled). A request raised
 * before a wait or a search begins does not count for it, and a wait that begins later neither
 * sees a request nor takes it away from the waits it was meant for.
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
 * program that does not use this header (ctypes, another language) sets the same event,
 * `Local\axdrv_c.cancel.<process id in decimal>` (axdrv_b, axdrv_a likewise). Before the
 * library is loaded there is no event and the call does nothing.
 *
 * @par Blocking
 * none. @par Generations
 * every generation. */
void axdrv_cancel(void);

#endif

/** Says what an ErrorStatus code (get_ErrorStatus()) means and, where useful, what to do.
 * An inline function of this header, so that the export lists stay as they are; docs/errors.md
 * lists the same texts, and the Python package's tx390._error_text.error_text() gives them too.
 * @param code the code, as get_ErrorStatus() answers it.
 * @return one English sentence without a trailing newline, a constant, never NULL: "no error"
 *         for 0, "unknown error code" for a code the library never sets.
 * @par Blocking
 * none; it calls nothing of the library and may be used from any thread.
 * @par Generations
 * the codes are those of axdrv_c and axdrv_b; axdrv_a keeps no error status. */
static inline const char* axdrv_error_text(int code) {
    switch (code) {
        case AXDRV_NO_ERROR:
            return "no error";
        case AXDRV_ERR_CHECKSUM_MISMATCH:
            return "the checksum the chip sent back did not match the command, which reached the "
                   "chip but may have been garbled: check the board and send it again";
        case AXDRV_ERR_READY_LOST_IN_TRANSFER:
            return "the chip stopped answering ready in the middle of a transfer, so bytes may "
                   "have "
                   "gone out of step (a read answered 0 and nothing computed from it was sent): "
                   "check the board and run InitBoard again";
        case AXDRV_ERR_UNKNOWN_COMMAND_OPCODE:
            return "setQMC was given an opcode that is no chip command the library sends; nothing "
                   "was sent";
        case AXDRV_ERR_NOT_READY:
            return "the chip was not ready to take a command or answer a read, so nothing was sent "
                   "(a read answered 0 and nothing computed from it was sent): check that the "
                   "board is installed, powered and at the base address";
        case AXDRV_ERR_UNKNOWN_READ_OPCODE:
            return "getQMC was given an opcode that is no chip read the library makes; nothing was "
                   "read and the result is 0";
        case AXDRV_ERR_SELECT_NOT_READY:
            return "the chip was not ready to take the axis selection, so nothing of the command "
                   "reached the axis (a read answered 0): check the board";
        case AXDRV_ERR_AXIS_NOT_INSTALLED:
            return "the axis is not installed on this board (valid axes are 1 to the installed "
                   "count, see Axis_Installed); nothing was sent to it";
        case AXDRV_ERR_COMMAND_NOT_FOUND:
            return "the text command was not found in the command table: check its spelling "
                   "against the command reference";
        case AXDRV_ERR_VALUE_OUT_OF_RANGE:
            return "the text command's number does not fit a signed 32-bit number (-2147483648 to "
                   "2147483647), so the command was not run: give the value within that range";
        case AXDRV_ERR_EDGE_SEARCH_CANCELED:
            return "the edge search was canceled (Escape or axdrv_cancel) and the axis was stopped "
                   "(report \"Find Edge canceled\")";
        case AXDRV_ERR_LIMIT_BEFORE_REFERENCE:
            return "the edge search hit a limit switch before the reference signal and the axis "
                   "was stopped: search in the other direction (report \"No Ref found but Limit "
                   "hit\")";
        case AXDRV_ERR_EDGE_SEARCH_WITHOUT_AXIS:
            return "the edge search needs one axis, 1 to the installed count, and none was named "
                   "(report \"Missing Axis, command canceled\")";
        case AXDRV_ERR_WAIT_CANCELED:
            return "a wait was ended by the cancel request (axdrv_cancel) before its condition was "
                   "met (report \"Wait canceled\")";
        default:
            return "unknown error code";
    }
}

/** The reports of translate and execute that say a command failed without an "ERROR" text:
 * the brake command for no motor, the edge search's three failures, and a wait that the cancel
 * request ended. Each is a whole report, as the library writes it.
 * @param index 0 and up.
 * @return the report, or NULL past the last one. */
static inline const char* axdrv_failure_report(size_t index) {
    static const char* const reports[] = {
        "Wrong Brake Command", "No Ref found but Limit hit",
        "Find Edge canceled",  "Missing Axis, command canceled",
        "Wait canceled",
    };
    return index < sizeof reports / sizeof reports[0] ? reports[index] : NULL;
}

/** Whether a report of translate or execute says that its command failed: every report that
 * begins with "ERROR" (each generation's spelling of the front end's, the executor's and the
 * channel commands' errors) and each report of axdrv_failure_report().
 * @param report the zero-terminated report.
 * @return 1 when the command failed, else 0. */
static inline int axdrv_report_is_error(const char* report) {
    size_t i;
    const char* failure;
    if (strncmp(report, "ERROR", 5) == 0) return 1;
    for (i = 0; (failure = axdrv_failure_report(i)) != NULL; ++i)
        if (strcmp(report, failure) == 0) return 1;
    return 0;
}

#ifdef __cplusplus
}
#endif

#endif /* TX390_AXDRV_EXT_H */
