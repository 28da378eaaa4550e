/*
 * tx390 — driver library for the TX-390 motion-control board.
 */
#ifndef TX390_AXDRV_H
#define TX390_AXDRV_H

/** @file
 * The one header an application includes: the exports of one generation of the library.
 *
 * Define AXDRV_GENERATION before including it to choose the generation:
 * 3 axdrv_c (the default, newest and fullest), 2 axdrv_b, 1 axdrv_a. The exports that exist only
 * in some generations say so ("Generations:"); the header declares only those of the chosen one.
 *
 * @par Arguments and results
 * Every argument occupies 32 bits; where a byte is meant (axis, opcode, flag, stage type) only
 * its low 8 bits count. Truth values come back in the low 8 bits of a 32-bit result.
 * Axes are numbered 1 to the installed count (Axis_Installed(), at most 4 as the library counts
 * them); 0 means every installed axis wherever a function accepts it.
 *
 * @par Units
 * Positions, targets and distances are counts of the axis's encoder (signed 32-bit).
 * Velocities given to set_vel(), the vector moves and the text command SV are counts per
 * second; accelerations given to set_acc(), the vector moves and SA are units of 2500 counts/s²
 * (the chip counts 2500 time ticks a second and takes value/2500 counts per tick²; a
 * measurement on the simulated board gives 250000 counts/s² for 100). Gains, filter values and
 * InitAxis()'s defaults are the chip's own raw units.
 *
 * @par Errors
 * Failures never stop a call. The chip protocol leaves a code in ErrorStatus, which
 * get_ErrorStatus() reads and axdrv_error_text() (tx390/axdrv_ext.h) explains: 12 the chip was
 * not ready for a command, 10 not ready inside a transfer, 1 a checksum mismatch, 11 and 13 an
 * opcode the protocol does not know, 50 the chip not ready for an axis selection, 51 an axis
 * outside 1 to the installed count. A command is sent only to the axis it names: when the select
 * it needs fails (50) or is refused (51), nothing of the command reaches the chip and a query
 * answers 0. Only execute() and translate() clear the code; it keeps the last code of any
 * call of any thread. axdrv_a keeps no ErrorStatus at all.
 *
 * @par Blocking
 * Every chip byte waits for the chip's ready bit: up to 5000 status reads (a few milliseconds on
 * the board, about 1 µs a read), after which the exchange goes on with a code. Calls other
 * than the waits and the short pauses named in their descriptions (Board_Installed() 10 ms,
 * get_v() 5 ms, the text command SIL 500 ms) return after their chip exchanges. The waits
 * (WaitStop(), the AutoFindEdge() search, the text commands WS, WT, WA, WC, FEP, FEN) end when
 * their condition holds, and axdrv_cancel() (tx390/axdrv_ext.h) ends every one of them early.
 *
 * @par Threads
 * Any thread may call. One library-wide lock serialises the exports, so that each call's
 * exchanges with the board run whole; it is recursive, so a window procedure that a wait
 * dispatches may call back in. A wait lets go of it between its polls, so another thread can
 * read positions meanwhile. The state (selected axis, ErrorStatus) is shared: an ErrorStatus
 * read reports the last call of any thread.
 *
 * @par Reports
 * Text reports are written into a buffer the caller owns: give execute() 256 bytes and
 * translate() at least 129 bytes.
 */

#include <stddef.h>
#include <stdint.h>

#include "tx390/axdrv_version.h"

#ifndef AXDRV_GENERATION
/** The generation whose exports this header declares: 3 axdrv_c (default), 2 axdrv_b, 1 axdrv_a.
 * Define it before including the header; the pkg-config file of each library sets it. */
#define AXDRV_GENERATION 3
#endif

#if defined(_WIN32) && !defined(_WIN64)
/** The exports' calling convention: stdcall on 32-bit Windows (the board's own target), the
 * platform's only convention elsewhere. */
#define AXDRV_CALL __stdcall
#else
/** The exports' calling convention: stdcall on 32-bit Windows (the board's own target), the
 * platform's only convention elsewhere. */
#define AXDRV_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** One row of the command table, as execute() takes it by value: 8 bytes. The rows of each
 * generation are listed in tx390/axdrv_commands.h and `docs/commands_<g>.md`. */
typedef struct CommandEntry {
    /** Class byte high (how execute() handles the row), chip opcode or library command low. */
    uint16_t Code;
    /** Number of Name characters that count, 0 to 5; a larger number counts as 5. */
    uint8_t NameLength;
    /** The row name, "SV:", copied into the report; length-prefixed, not zero-terminated. */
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
#if AXDRV_GENERATION == 3 || defined(AXDRV_DOXYGEN)
/** Reads the board's status byte once.
 * @return the status byte, 0 to 255: bit 7 the chip's ready bit, bits 0 to 3 the reference
 *         inputs of axes 1 to 4.
 * @par ErrorStatus
 * sets none. @par Blocking
 * one port read. @par Generations
 * axdrv_c; axdrv_b and axdrv_a call it StatusBoard(). */
int32_t AXDRV_CALL get_BoardStatus(void);
#endif
#if AXDRV_GENERATION != 3 || defined(AXDRV_DOXYGEN)
/** Reads the board's status byte once: get_BoardStatus() under its older name.
 * @return the status byte, 0 to 255: bit 7 the chip's ready bit, bits 0 to 3 the reference
 *         inputs of axes 1 to 4.
 * @par ErrorStatus
 * sets none. @par Blocking
 * one port read. @par Generations
 * axdrv_b and axdrv_a. */
int32_t AXDRV_CALL StatusBoard(void);
#endif
#if AXDRV_GENERATION >= 2 || defined(AXDRV_DOXYGEN)
/** Reads ErrorStatus, the library-wide last error code, without clearing it.
 * @return 0 (no error) or the code a call of any thread left last, 0 to 255; see
 *         axdrv_error_text() and docs/errors.md. execute() and translate() clear it when they
 *         begin; nothing else does.
 * @par Blocking
 * none. @par Generations
 * axdrv_c and axdrv_b; axdrv_a keeps no error status. */
int32_t AXDRV_CALL get_ErrorStatus(void);
#endif
/** Sends one chip command with its value to the axis the chip has selected: the opcode, then
 * as many data bytes as its shape takes (two words, one word or none), then reads and compares
 * the chip's checksum.
 * @param opcode the chip opcode, low 8 bits; one the protocol does not send is refused (11).
 * @param value  the command's value in the chip's own units (signed 32-bit; a one-word command
 *               sends its low 16 bits).
 * @par ErrorStatus
 * 12 not ready before the opcode (nothing sent), 10 not ready between bytes, 11 an unknown
 * opcode, 1 a checksum mismatch (never for opcode 57).
 * @par Blocking
 * a ready poll before each byte and before the checksum.
 * @par Generations
 * axdrv_a refuses opcodes 6 and 77 and sends 61 without data. */
void AXDRV_CALL setQMC(int32_t opcode, int32_t value);
/** Sends one chip read command to the axis the chip has selected and reads its reply.
 * @param opcode the chip read opcode, low 8 bits; one the protocol does not read is refused (13).
 * @return the reply: signed 32-bit for a long read, 0 to 65535 for a word read, -32768 to 32767
 *         for a signed word read; 0 when the chip was not ready or the opcode was refused.
 * @par ErrorStatus
 * 10 not ready between the reply's words, 13 an unknown opcode. A chip not ready at the start
 * answers 0 with no code.
 * @par Blocking
 * a ready poll before the opcode and before each reply word.
 * @par Generations
 * axdrv_a refuses 5 and 58, reads 90, and reads 46 and 96 as words (0 to 65535). */
int32_t AXDRV_CALL getQMC(int32_t opcode);
/** Selects the axis that the following setQMC() and getQMC() address, by writing its number
 * to the chip.
 * @param axis 1 to the installed count (low 8 bits). Another number selects nothing: the
 *             library then knows no selected axis, and the chip keeps the one it had.
 * @par ErrorStatus
 * 50 when the chip was not ready (nothing written); none for an axis out of range.
 * @par Blocking
 * one ready poll. */
void AXDRV_CALL axis_select(int32_t axis);

/* Board detection and initialisation */
/** Moves the library to the board at another I/O base address. The four ports are base to
 * base + 3. The installed count taken at load time stays.
 * @param base the I/O port number, taken modulo 65536 (528, 0x210, at load time).
 * @par ErrorStatus
 * sets none. @par Blocking
 * none; on Linux the hardware backend asks the kernel for the new ports (ioperm). On the real
 * ports it moves the board's lock too (one owner per board): the old base is let go of, the new
 * one taken; while another process owns that one the board is absent, said once on stderr.
 * @par Generations
 * axdrv_c and axdrv_b forget the selected axis (the next command selects again); axdrv_a keeps
 * it. */
void AXDRV_CALL Set_BaseAddress(int32_t base);
/** Reads the chip's axis count from its version word, and writes 4 to its axis-count register
 * (56) when the count read is not 4.
 * @return the count the chip reports, 1 to 8. The library's own installed count is taken once,
 *         at load time, and capped at 4.
 * @par ErrorStatus
 * 10, 12, 1 from the chip exchanges.
 * @par Blocking
 * two chip exchanges. */
int32_t AXDRV_CALL Axis_Installed(void);
/** Tests whether a board answers: writes 78 to the proportional gain (register 37) of the axis
 * the chip has selected, waits 10 ms and reads it back; on success the register gets its old
 * value again.
 * @return 1 when 78 was read back, else 0.
 * @par ErrorStatus
 * 12 or 1 without a board, 10.
 * @par Blocking
 * a 10 ms pause and four chip exchanges.
 * @par Generations
 * axdrv_a neither reads the register first nor restores it. */
int32_t AXDRV_CALL Board_Installed(void);
/** Initialises the board: resets the chip's host interface (57), selects the amplifier output
 * mode 59, sets every limit input's configuration to 1 (255), writes the set-up byte to the
 * configuration port, the axis count 4 when the installed count differs, and sends command 101
 * (SCH) to every installed axis.
 * @param setup the board's set-up byte, low 8 bits, written to base + 2 as it stands.
 * @return the status byte at the end (0 to 255), or -1 when the chip was not ready at the start
 *         (then nothing was done).
 * @par ErrorStatus
 * 10, 12, 1, 50 from the chip exchanges.
 * @par Blocking
 * a 1 ms pause and the chip exchanges.
 * @par Generations
 * axdrv_a writes neither the axis count nor SCH. */
int32_t AXDRV_CALL InitBoard(int32_t setup);
/** Loads an axis's defaults, in the chip's raw units: clears its events (51), proportional
 * gain 60, velocity register 120000 (4578 counts/s), acceleration register 5000 (about 191
 * units of SA, 477000 counts/s²), command 68 (ASF), the update command 26, then 51 again.
 * @param axis 1 to the installed count; another axis is refused (51) and nothing is sent.
 * @par ErrorStatus
 * 51, 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL InitAxis(int32_t axis);
/** Sets the limit configuration from one flag per axis: a flag that is not 0 declares both
 * limit switches of its axis normally open (their "not hit" level 0), a flag of 0 normally closed
 * (level 1).
 * @param f1 flag of axis 1 (low 8 bits)
 * @param f2 flag of axis 2
 * @param f3 flag of axis 3
 * @param f4 flag of axis 4
 * @par ErrorStatus
 * 10, 12, 1.
 * @par Blocking
 * one chip command. */
void AXDRV_CALL Init_LS(int32_t f1, int32_t f2, int32_t f3, int32_t f4);
/** Adopts the levels the limit inputs show now as their "not hit" levels, provided both inputs
 * of each of axes 1 to 4 show the same level (call it with every axis clear of its switches).
 * @return the limit configuration written, 0 to 255, or -1 when an axis's two inputs differ
 *         (then nothing is written).
 * @par ErrorStatus
 * 10, 12, 1.
 * @par Blocking
 * two chip exchanges. */
int32_t AXDRV_CALL autodetect(void);
#if AXDRV_GENERATION == 3 || defined(AXDRV_DOXYGEN)
/** Loads a stage preset into one axis: clears its events (51), then runs the preset's text
 * commands DP, DI, DD (gains), SA, SOH or SOP (amplifier mode), BF and MN (brake released, motor
 * on; type 15: BN and MF) and SV through execute(). Types without a preset run InitAxis().
 * | type | DP | DI | DD | SA (2500 counts/s²) | mode | SV (counts/s) |
 * |---|---|---|---|---|---|---|
 * | 1 | 300 | 15 | 400 | 25 | SOH | 6000 |
 * | 2 | 250 | 25 | 250 | 420 | SOH | 140000 |
 * | 3 | 250 | 30 | 700 | 750 | SOH | 120000 |
 * | 4 | 180 | 20 | 350 | 950 | SOP | 150000 |
 * | 5, 15 | 35 | 12 | 220 | 1500 | SOP | 350000 |
 * @param axis       1 to the installed count (the brake commands act on axes 1 and 2 only).
 * @param stage_type the preset, low 8 bits: 1 to 5 or 15; any other runs InitAxis().
 * @par ErrorStatus
 * with a preset, what its last row (SV) left: 50, 10, 12, 1; an axis not installed leaves 0
 * (every row is refused); without a preset, as InitAxis().
 * @par Blocking
 * the chip exchanges only.
 * @par Generations
 * axdrv_c only. */
void AXDRV_CALL InitStage(int32_t axis, int32_t stage_type);
#endif

/* Command language */
/** Runs one row of the command table on one axis or on every installed axis and writes its
 * report. The rows and their reports are listed in `docs/commands_<g>.md` and
 * tx390/axdrv_commands.h.
 * @param axis   0 every installed axis; 1 to the installed count that axis; 255 no axis named
 *               (as 0, but the channel commands CN and CF require it); any other number gives
 *               the report "ERROR[EXECUTE]: wrong axis number " and sends nothing.
 * @param entry  the row, by value; a row of the library's table or one built the same way.
 * @param value  the command's value (position or distance in counts, velocity in counts/s, ...,
 *               as the row says); ignored by rows that take none.
 * @param report the caller's buffer of at least 256 bytes, which receives a zero-terminated
 *               report of at most 255 characters; NULL runs the command and drops the report.
 * @par ErrorStatus
 * cleared at the start; then the chip codes (1, 10, 12, 50; 11 and 13 for a row of one's own
 * whose opcode the protocol does not know), 230 to 232 from the edge search
 * (FEP, FEN), 233 from a canceled wait. A refused axis or an unknown row sets none.
 * @par Blocking
 * WS, WT, WC, FEP and FEN until their condition holds and WA for its time, each with no time
 * limit but its own; the cancel request (axdrv_cancel()) ends each of them, Escape the edge
 * search. SIL pauses 500 ms, which nothing cuts short. The waits let go of the library lock
 * between their polls.
 * @par Generations
 * axdrv_a refuses axis 255 ("ERROR in [EXECUTE]: wrong axis number ") and sets no code. */
void AXDRV_CALL execute(int32_t axis, CommandEntry entry, int32_t value, char* report);
/** Runs one line of the text command language, "1SV80000": an optional axis digit (0 to 4),
 * the mnemonic in either case and an optional signed number; blanks may stand anywhere and only
 * the first 16 characters after trimming count.
 * @param text   the zero-terminated line; NULL counts as empty.
 * @param report the caller's buffer of at least 129 bytes; it receives the report of execute(),
 *               "ERROR[translate]: Axis identifier" for an axis digit 5 to 9,
 *               "ERROR[translate]: Command not found: " and the line, or
 *               "ERROR[translate]: Value out of range: " and the line when the line's digits
 *               (all of them after the axis digit, negated by a "-" anywhere) make a number
 *               outside -2147483648 to 2147483647; the command is then not run.
 * @par ErrorStatus
 * cleared at the start; 101 for a mnemonic not in the table, 102 for a number out of range;
 * otherwise what execute() leaves.
 * @par Blocking
 * as execute() for the command's row.
 * @par Generations
 * axdrv_a runs a line without an axis on every axis, writes its errors with parentheses
 * ("ERROR(translate): ...") and sets no code. */
void AXDRV_CALL translate(const char* text, char* report);

/* Positions and status */
/** Reads an axis's actual position.
 * @param axis 1 to the installed count; another axis is refused (51) and the answer is 0.
 * @return the actual position, in counts; 0 when the chip was not ready.
 * @par ErrorStatus
 * 51, 50, 10.
 * @par Blocking
 * one select (when the axis changes) and one chip read. */
int32_t AXDRV_CALL get_pos(int32_t axis);
/** Redefines an axis's actual position: the axis does not move, its frame shifts (command 77).
 * @param axis     1 to the installed count; another axis is refused (51), nothing is sent.
 * @param position the new actual position, in counts.
 * @par ErrorStatus
 * 51, 50, 10, 12, 1.
 * @par Blocking
 * one select and one chip command.
 * @par Generations
 * axdrv_a's chip protocol refuses opcode 77: there it has no effect. */
void AXDRV_CALL set_pos(int32_t axis, int32_t position);
/** Reads an axis's position error, commanded minus actual position.
 * @param axis 1 to the installed count; another axis is refused (51) and the answer is 0.
 * @return the error in counts, -32768 to 32767; 0 when the chip was not ready.
 * @par ErrorStatus
 * 51, 50, 10.
 * @par Blocking
 * one select and one chip read.
 * @par Generations
 * axdrv_a answers 0 to 65535: a negative error as 65536 minus its size (65535 for -1). */
int32_t AXDRV_CALL get_PosErr(int32_t axis);
/** Reads an axis's status word.
 * @param axis 1 to the installed count; another axis is refused (51) and the answer is 0.
 * @return the status word, 0 to 65535: bit 3 the reference edge was captured, bits 5 and 6 a
 *         positive or negative limit was hit, bit 10 in motion (bit 0 motion complete, as
 *         axdrv_a reads it).
 * @par ErrorStatus
 * 51, 50, 10.
 * @par Blocking
 * one select and one chip read. */
int32_t AXDRV_CALL get_stat(int32_t axis);
/** Reads the actual positions of axes 1 and 2, and of 3 and 4 when more than two axes are
 * installed, each axis selected afresh.
 * @param positions the caller's array of four, which receives the positions in counts; with
 *                  two axes or fewer its last two places are left as they were, an axis that is
 *                  not installed gets 0. NULL does nothing.
 * @par ErrorStatus
 * 50, 10.
 * @par Blocking
 * up to four selects and reads. */
void AXDRV_CALL get_pos4(int32_t positions[4]);
#if AXDRV_GENERATION >= 2 || defined(AXDRV_DOXYGEN)
/** Measures an axis's velocity from two readings of its actual position and of the chip's time
 * counter, 5 ms apart.
 * @param axis 1 to the installed count; another axis is refused (51) and the answer is 0.
 * @return the velocity in counts/s, rounded; 0 when the chip's time counter did not advance,
 *         clamped to the 32-bit range.
 * @par ErrorStatus
 * 51, 50, 10.
 * @par Blocking
 * a 5 ms pause (not a wait: no cancel ends it) and four chip reads.
 * @par Generations
 * axdrv_c and axdrv_b; axdrv_a measures the same only inside its text command TV. */
int32_t AXDRV_CALL get_v(int32_t axis);
/** Reads an axis's reference input from the board's status byte; the chip is not addressed.
 * @param axis 1 to 4 (5 to 8 read bits 4 to 7 of the status byte, which are no reference
 *             inputs); 0 and above 8 answer 0.
 * @return 1 when the input is set, else 0.
 * @par ErrorStatus
 * sets none. @par Blocking
 * one port read. @par Generations
 * axdrv_c and axdrv_b. */
int32_t AXDRV_CALL get_RefSignal(int32_t axis);
#endif

/* Moves and waits */
/** Starts an absolute move: loads the target and starts the axis, or every installed axis at
 * once. Returns without waiting (see WaitStop()).
 * @param axis     1 to 4 one axis (one not installed is refused: 51); 0 every installed axis;
 *                 5 and above nothing.
 * @param position the target position, in counts.
 * @par ErrorStatus
 * 51, 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL MoveA(int32_t axis, int32_t position);
/** Starts a relative move: each axis's target becomes its present target plus the distance.
 * Returns without waiting (see WaitStop()).
 * @param axis     1 to 4 one axis (one not installed is refused: 51); 0 every installed axis,
 *                 each from its own target; 5 and above nothing.
 * @param distance the distance, in counts (the target wraps at 32 bits).
 * @par ErrorStatus
 * 51, 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL MoveR(int32_t axis, int32_t distance);
/** Starts absolute moves of axes 1 and 2 together, with one start command.
 * @param position1 target of axis 1, in counts
 * @param position2 target of axis 2, in counts
 * @par ErrorStatus
 * 51 for an axis not installed (its part is not sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL MoveA_12(int32_t position1, int32_t position2);
/** Starts absolute moves of axes 1, 2 and 3 together, with one start command.
 * @param position1 target of axis 1, in counts
 * @param position2 target of axis 2, in counts
 * @param position3 target of axis 3, in counts
 * @par ErrorStatus
 * 51 for an axis not installed (its part is not sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL MoveA_123(int32_t position1, int32_t position2, int32_t position3);
/** Starts relative moves of axes 1 and 2 together, each from its present target.
 * @param distance1 distance of axis 1, in counts
 * @param distance2 distance of axis 2, in counts
 * @par ErrorStatus
 * 51 for an axis not installed (its part is not sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL MoveR_12(int32_t distance1, int32_t distance2);
/** Starts relative moves of axes 1, 2 and 3 together, each from its present target.
 * @param distance1 distance of axis 1, in counts
 * @param distance2 distance of axis 2, in counts
 * @param distance3 distance of axis 3, in counts
 * @par ErrorStatus
 * 51 for an axis not installed (its part is not sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. */
void AXDRV_CALL MoveR_123(int32_t distance1, int32_t distance2, int32_t distance3);
#if AXDRV_GENERATION == 3 || defined(AXDRV_DOXYGEN)
/** Starts a straight-line move of two axes to absolute positions: each axis gets the share of
 * the path velocity and acceleration that its distance has of the path length, and both start
 * together. Returns without waiting; nothing is sent when both are at their targets.
 * @param axis1        the first axis, 1 to the installed count
 * @param axis2        the second axis, 1 to the installed count
 * @param position1    target of axis1, in counts
 * @param position2    target of axis2, in counts
 * @param velocity     the path velocity, in counts/s
 * @param acceleration the path acceleration, in units of 2500 counts/s²
 * @par ErrorStatus
 * 51 when an axis is not installed (nothing is sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. The axes keep their shares as velocity and acceleration.
 * @par Generations
 * axdrv_c; axdrv_b's VectorA takes no acceleration, axdrv_a has VectorA_12(). */
void AXDRV_CALL VectorA(int32_t axis1, int32_t axis2, int32_t position1, int32_t position2,
                        int32_t velocity, int32_t acceleration);
/** Starts a straight-line move of two axes by distances from their present targets, sharing
 * the path velocity and acceleration as VectorA() does. Returns without waiting; nothing is sent
 * when both distances are 0.
 * @param axis1        the first axis, 1 to the installed count
 * @param axis2        the second axis, 1 to the installed count
 * @param distance1    distance of axis1, in counts
 * @param distance2    distance of axis2, in counts
 * @param velocity     the path velocity, in counts/s
 * @param acceleration the path acceleration, in units of 2500 counts/s²
 * @par ErrorStatus
 * 51 when an axis is not installed (nothing is sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only.
 * @par Generations
 * axdrv_c; axdrv_b's VectorR takes no acceleration, axdrv_a has VectorR_12(). */
void AXDRV_CALL VectorR(int32_t axis1, int32_t axis2, int32_t distance1, int32_t distance2,
                        int32_t velocity, int32_t acceleration);
#endif
#if AXDRV_GENERATION == 2 || defined(AXDRV_DOXYGEN)
/** axdrv_b's straight-line move of two axes to absolute positions: as axdrv_c's VectorA()
 * without the acceleration (the axes keep theirs); only the velocity is shared. When both are at
 * their targets it returns after reading them.
 * @param axis1     the first axis, 1 to the installed count
 * @param axis2     the second axis, 1 to the installed count
 * @param position1 target of axis1, in counts
 * @param position2 target of axis2, in counts
 * @param velocity  the path velocity, in counts/s
 * @par ErrorStatus
 * 51 when an axis is not installed (nothing is sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_b. */
void AXDRV_CALL VectorA(int32_t axis1, int32_t axis2, int32_t position1, int32_t position2,
                        int32_t velocity);
/** axdrv_b's straight-line move of two axes by distances: as axdrv_c's VectorR() without the
 * acceleration. When both distances are 0 it returns after reading the targets.
 * @param axis1     the first axis, 1 to the installed count
 * @param axis2     the second axis, 1 to the installed count
 * @param distance1 distance of axis1, in counts
 * @param distance2 distance of axis2, in counts
 * @param velocity  the path velocity, in counts/s
 * @par ErrorStatus
 * 51 when an axis is not installed (nothing is sent), 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_b. */
void AXDRV_CALL VectorR(int32_t axis1, int32_t axis2, int32_t distance1, int32_t distance2,
                        int32_t velocity);
#endif
#if AXDRV_GENERATION == 1 || defined(AXDRV_DOXYGEN)
/** axdrv_a's straight-line move of axes 1 and 2 to absolute positions, sharing the path
 * velocity (the axes keep their accelerations). When both are at their targets it returns after
 * reading them.
 * @param velocity  the path velocity, in counts/s
 * @param position1 target of axis 1, in counts
 * @param position2 target of axis 2, in counts
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_a only (no ErrorStatus). */
void AXDRV_CALL VectorA_12(int32_t velocity, int32_t position1, int32_t position2);
/** axdrv_a's straight-line move of axes 1 and 2 by distances from their present targets,
 * sharing the path velocity. When both distances are 0 it returns after reading the targets.
 * @param velocity  the path velocity, in counts/s
 * @param distance1 distance of axis 1, in counts
 * @param distance2 distance of axis 2, in counts
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_a only (no ErrorStatus). */
void AXDRV_CALL VectorR_12(int32_t velocity, int32_t distance1, int32_t distance2);
#endif
/** Tells whether an axis is in motion, from its status word (the axis is selected first).
 * @param axis 1 to the installed count; another axis is refused (51) and answers 0.
 * @return axdrv_c: 1 while status bit 10 is set (in motion), else 0. axdrv_b: the reverse, 1
 *         while bit 10 is clear (at rest). axdrv_a: 1 while bit 0 is clear.
 * @par ErrorStatus
 * 51, 50, 10.
 * @par Blocking
 * one select and one chip read. */
int32_t AXDRV_CALL moving(int32_t axis);
/** Waits until an axis, or every installed axis in turn, has ended its move, polling every
 * 25 ms while the caller's window messages keep flowing (axdrv_a: every 5 ms, busy).
 * @param axis 0 every installed axis in turn; 1 to the installed count that axis; above it
 *             nothing is done.
 * @return the result of the last axis waited for.
 *         axdrv_c: 2 the commanded position reached the target; 1 the axis came to rest short
 *         of it (moving() answered 0); 3 canceled by Escape or axdrv_cancel(); -1 an axis above
 *         the installed count.
 *         axdrv_b: 2 the target was reached; 1 the axis was seen in motion: its moving() has the
 *         reverse sense, so during a move the wait ends at its first poll with 1 (measured on
 *         the simulated board: after 27 ms of a 5 s move), and a caller that needs the end
 *         waits again or compares the target with the position; 3 axdrv_cancel(); -1 as
 *         axdrv_c.
 *         axdrv_a: 1 the target was reached; 0 given up, when neither the commanded position
 *         nor the target changed for 400 polls (at least 2 s: an axis stopped short) or at
 *         axdrv_cancel(); 2 an axis above the installed count.
 * @par ErrorStatus
 * 50, 10 from the polls.
 * @par Blocking
 * until a result above holds, with no time limit in axdrv_c and axdrv_b: an axdrv_b axis at
 * rest short of its target keeps it waiting until axdrv_cancel(). axdrv_cancel() ends every
 * generation's wait at its next poll; Escape ends axdrv_c's. The library lock is let go
 * between polls. */
int32_t AXDRV_CALL WaitStop(int32_t axis);

/* Tuning, I/O and edge search */
#if AXDRV_GENERATION >= 2 || defined(AXDRV_DOXYGEN)
/** Searches an axis's reference edge: runs the text command FEP (positive direction) or FEN
 * (negative), chosen from the direction flag and the axis's present reference input, and
 * returns when the search has ended; the outcome is in ErrorStatus.
 * | direction | reference input | search |
 * |---|---|---|
 * | not 0 | 0 | FEP |
 * | not 0 | 1 | FEN |
 * | 0 | 0 | FEN |
 * | 0 | 1 | FEP |
 * @param axis      1 to the installed count; 0 or 255 ends at once with code 232; above the
 *                  installed count nothing is done.
 * @param direction the direction flag, low 8 bits.
 * @par ErrorStatus
 * 0 or a chip code: the edge was found (the axis moves back to where it was seen); 231 a limit
 * switch was hit first; 230 canceled; 232 no axis.
 * @par Blocking
 * until the reference input or a limit switch is seen, polled every 6 ms with no time limit;
 * Escape or axdrv_cancel() ends it (230). The library lock is let go between polls.
 * @par Generations
 * axdrv_c and axdrv_b. */
void AXDRV_CALL AutoFindEdge(int32_t axis, int32_t direction);
#endif
#if AXDRV_GENERATION == 3 || defined(AXDRV_DOXYGEN)
/** Sets an axis's three filter gains, and filter register 40 to 2000, without an update
 * command: they take effect at the axis's next update (a move, or a text command for the axis).
 * @param axis 1 to the installed count; another axis is refused (51) and nothing is sent.
 * @param p    the proportional gain (register 37), the chip's raw units, low 16 bits.
 * @param i    the integral gain (register 38), raw, low 16 bits.
 * @param d    the derivative gain (register 39), raw, low 16 bits.
 * @par ErrorStatus
 * 51, 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_c only. */
void AXDRV_CALL set_pid(int32_t axis, int32_t p, int32_t i, int32_t d);
/** Sets the velocity, as the text command SV does (without a report).
 * @param axis     0 or 255 every installed axis; 1 to the installed count that axis; above it
 *                 nothing.
 * @param velocity the velocity, in counts/s; the sign is dropped (the target gives the
 *                 direction). Measured on the simulated board: 80000 gives 80000 counts/s.
 * @par ErrorStatus
 * cleared, then 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_c only. */
void AXDRV_CALL set_vel(int32_t axis, int32_t velocity);
/** Sets the acceleration, as the text command SA does (without a report).
 * @param axis         0 or 255 every installed axis; 1 to the installed count that axis; above
 *                     it nothing.
 * @param acceleration the acceleration, in units of 2500 counts/s² (the chip gets
 *                     acceleration/2500 counts per tick²); the chip uses the magnitude. Measured
 *                     on the simulated board: 100 gives 250000 counts/s².
 * @par ErrorStatus
 * cleared, then 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_c only. */
void AXDRV_CALL set_acc(int32_t axis, int32_t acceleration);
/** Selects the amplifier output mode of axis 1: text command SOH (chip command 59) or SOP (60).
 * @param mode 2 SOP; 1 and every other value SOH.
 * @return 1 when the command's report holds "Err" (it never does with an axis installed), else
 *         0.
 * @par ErrorStatus
 * cleared, then 50, 10, 12, 1.
 * @par Blocking
 * the chip exchanges only. @par Generations
 * axdrv_c only. */
int32_t AXDRV_CALL set_Amplifier(int32_t mode);
/** Reads the limit word: two limit inputs per axis, axis n's positive one in bit 2(n-1) and its
 * negative one in bit 2(n-1)+1.
 * @return the limit word, 0 to 65535; 0 when the chip was not ready.
 * @par ErrorStatus
 * 10.
 * @par Blocking
 * one chip read. @par Generations
 * axdrv_c only. */
int32_t AXDRV_CALL get_Limit(void);
/** Reads one axis's two limit inputs from the limit word.
 * @param axis 1 to 8; 0 answers 0.
 * @return bit 0 the positive input, bit 1 the negative input: 0 to 3.
 * @par ErrorStatus
 * 10.
 * @par Blocking
 * one chip read. @par Generations
 * axdrv_c only. */
int32_t AXDRV_CALL get_LimitAxis(int32_t axis);
/** Reads the board's digital input byte once.
 * @return the input byte, 0 to 255.
 * @par ErrorStatus
 * sets none. @par Blocking
 * one port read. @par Generations
 * axdrv_c only. */
int32_t AXDRV_CALL get_DIN(void);
/** Writes the digital output channels 1 to 6, keeping the brake bits as the brake commands left
 * them. The text commands CN, CF, BN and BF write their own output state again afterwards.
 * @param bits channels 1 to 6 in bits 0 to 5; the other bits are ignored.
 * @par ErrorStatus
 * sets none. @par Blocking
 * one port write. @par Generations
 * axdrv_c only. */
void AXDRV_CALL set_DOUT(int32_t bits);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TX390_AXDRV_H */
