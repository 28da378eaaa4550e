/*
 * tx390 — driver library for the TX-390 motion-control board.
 *
 * The one header an application includes. It declares the exports of one generation of the
 * library: define AXDRV_GENERATION before including it to choose
 *   3  axdrv_c (default, newest and fullest),
 *   2  axdrv_b,
 *   1  axdrv_a.
 * Every argument occupies 32 bits; where a byte is meant (axis, opcode, flag, stage type) only its
 * low 8 bits count. Truth values come back in the low 8 bits of a 32-bit result.
 * Text reports are written into a buffer the caller owns: give execute() 256 bytes and
 * translate() at least 129 bytes.
 *
 * Threads: any thread may call. One library-wide lock serialises the exports, so that each
 * call's exchanges with the board run whole; it is recursive, so a window procedure that a wait
 * dispatches may call back in. A wait (WaitStop, the WS/WT/WA/WC commands, the edge search)
 * lets go of it between its polls, so another thread can read positions meanwhile. The state
 * (selected axis, ErrorStatus) is shared: an ErrorStatus read reports the last call of any
 * thread.
 *
 * Axes: a command is sent only to the axis it names. When the select it needs fails (the chip
 * not ready: ErrorStatus 50) or is refused (an axis outside 1 to the installed count:
 * ErrorStatus 51), nothing of the command reaches the chip and a query answers 0.
 */
#ifndef TX390_AXDRV_H
#define TX390_AXDRV_H

#include <stddef.h>
#include <stdint.h>

#include "tx390/axdrv_version.h"

#ifndef AXDRV_GENERATION
#define AXDRV_GENERATION 3
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define AXDRV_CALL __stdcall
#else
#define AXDRV_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One row of the command table: class byte high and opcode (or library command) low in Code,
 * then a length-prefixed name of up to five characters ("SV:"), not zero-terminated. */
typedef struct CommandEntry {
    uint16_t Code;
    uint8_t NameLength;
    char Name[5];
} CommandEntry;

#ifdef __cplusplus
static_assert(sizeof(CommandEntry) == 8, "CommandEntry is an 8-byte record");
static_assert(offsetof(CommandEntry, NameLength) == 2, "name length at offset 2");
static_assert(offsetof(CommandEntry, Name) == 3, "name characters at offset 3");
#else
_Static_assert(sizeof(CommandEntry) == 8, "CommandEntry is an 8-byte record");
_Static_assert(offsetof(CommandEntry, NameLength) == 2, "name length at offset 2");
_Static_assert(offsetof(CommandEntry, Name) == 3, "name characters at offset 3");
#endif

/* Board status and chip protocol */
#if AXDRV_GENERATION == 3
int32_t AXDRV_CALL get_BoardStatus(void);
#else
int32_t AXDRV_CALL StatusBoard(void);
#endif
#if AXDRV_GENERATION >= 2
int32_t AXDRV_CALL get_ErrorStatus(void);
#endif
void AXDRV_CALL setQMC(int32_t opcode, int32_t value);
int32_t AXDRV_CALL getQMC(int32_t opcode);
void AXDRV_CALL axis_select(int32_t axis);

/* Board detection and initialisation */
void AXDRV_CALL Set_BaseAddress(int32_t base);
int32_t AXDRV_CALL Axis_Installed(void);
int32_t AXDRV_CALL Board_Installed(void);
int32_t AXDRV_CALL InitBoard(int32_t setup);
void AXDRV_CALL InitAxis(int32_t axis);
void AXDRV_CALL Init_LS(int32_t f1, int32_t f2, int32_t f3, int32_t f4);
int32_t AXDRV_CALL autodetect(void);
#if AXDRV_GENERATION == 3
void AXDRV_CALL InitStage(int32_t axis, int32_t stage_type);
#endif

/* Command language */
void AXDRV_CALL execute(int32_t axis, CommandEntry entry, int32_t value, char* report);
void AXDRV_CALL translate(const char* text, char* report);

/* Positions and status */
int32_t AXDRV_CALL get_pos(int32_t axis);
void AXDRV_CALL set_pos(int32_t axis, int32_t position);
int32_t AXDRV_CALL get_PosErr(int32_t axis);
int32_t AXDRV_CALL get_stat(int32_t axis);
void AXDRV_CALL get_pos4(int32_t positions[4]);
#if AXDRV_GENERATION >= 2
int32_t AXDRV_CALL get_v(int32_t axis);
int32_t AXDRV_CALL get_RefSignal(int32_t axis);
#endif

/* Moves and waits */
void AXDRV_CALL MoveA(int32_t axis, int32_t position);
void AXDRV_CALL MoveR(int32_t axis, int32_t distance);
void AXDRV_CALL MoveA_12(int32_t position1, int32_t position2);
void AXDRV_CALL MoveA_123(int32_t position1, int32_t position2, int32_t position3);
void AXDRV_CALL MoveR_12(int32_t distance1, int32_t distance2);
void AXDRV_CALL MoveR_123(int32_t distance1, int32_t distance2, int32_t distance3);
#if AXDRV_GENERATION == 3
void AXDRV_CALL VectorA(int32_t axis1, int32_t axis2, int32_t position1, int32_t position2,
                        int32_t velocity, int32_t acceleration);
void AXDRV_CALL VectorR(int32_t axis1, int32_t axis2, int32_t distance1, int32_t distance2,
                        int32_t velocity, int32_t acceleration);
#elif AXDRV_GENERATION == 2
void AXDRV_CALL VectorA(int32_t axis1, int32_t axis2, int32_t position1, int32_t position2,
                        int32_t velocity);
void AXDRV_CALL VectorR(int32_t axis1, int32_t axis2, int32_t distance1, int32_t distance2,
                        int32_t velocity);
#else
void AXDRV_CALL VectorA_12(int32_t velocity, int32_t position1, int32_t position2);
void AXDRV_CALL VectorR_12(int32_t velocity, int32_t distance1, int32_t distance2);
#endif
int32_t AXDRV_CALL moving(int32_t axis);
int32_t AXDRV_CALL WaitStop(int32_t axis);

/* Tuning, I/O and edge search */
#if AXDRV_GENERATION >= 2
void AXDRV_CALL AutoFindEdge(int32_t axis, int32_t direction);
#endif
#if AXDRV_GENERATION == 3
void AXDRV_CALL set_pid(int32_t axis, int32_t p, int32_t i, int32_t d);
void AXDRV_CALL set_vel(int32_t axis, int32_t velocity);
void AXDRV_CALL set_acc(int32_t axis, int32_t acceleration);
int32_t AXDRV_CALL set_Amplifier(int32_t mode);
int32_t AXDRV_CALL get_Limit(void);
int32_t AXDRV_CALL get_LimitAxis(int32_t axis);
int32_t AXDRV_CALL get_DIN(void);
void AXDRV_CALL set_DOUT(int32_t bits);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TX390_AXDRV_H */
