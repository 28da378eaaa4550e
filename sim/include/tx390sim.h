/* clang-format off */
/** @file
 * The simulated TX-390 board: what it models (below, verbatim) and its C interface.
 * @verbatim
 * tx390sim: a simulated TX-390 board with its QMC motion chip, in-process.
 *
 * The driver's simulated-board backend loads libtx390sim.so.1 (or, failing that, libtx390sim.so)
 * and resolves the four bus functions below; tests and applications reach the same instance
 * through the control functions. The instance sets itself up on first use from the environment
 * variable TX390_SIM (read with secure_getenv, so a setuid program cannot be steered by its
 * caller). Everything runs on the caller's thread; the library starts no threads. Like the
 * board's ports, every function may be called from any thread: calls are taken one at a time (a
 * short spin lock around each).
 *
 * ---------------------------------------------------------------------------------------------
 * Host interface: four ports at the base address (default 528); other ports read 0xFF and ignore
 * writes. A base near 65535 wraps (base 65535 puts the status port at 0).
 *
 *   base+0  data     write: command data bytes; read: reply and checksum bytes. High byte first,
 *                    high word first.
 *   base+1  command  read: status byte, bit 7 ready, bits 0..3 the reference input levels of axes
 *                    1..4 (bits 4..6 read 0). write: an axis-select byte or an opcode.
 *   base+2  config   write: stored (tx390sim_config_byte); the register is write-only, reads 0xFF.
 *   base+3  digital  write: the output latch; read: the input byte.
 *
 * Command port bytes 1..axis count select an axis (axis 1 is selected at power-up). Any other byte
 * is an opcode. Every command-port byte, select or opcode, abandons a transfer still in progress
 * (data not all sent, reply or checksum not all read): the half-received command is not carried
 * out. The board carries one of two chips (see tx390sim_driver_bus and the chip= key). The newer
 * chip's opcode shapes:
 *   two-word command (4 data bytes): 16 17 18 19 20 22 77
 *   one-word command (2 data bytes): 6 21 37..43 47 50 56 91 98 102 104
 *   bare command (no data): 9..12 23..28 33 34 51 57 59 60 63..71 92 93 100 101 109 112 113
 *   long read (4 reply bytes): 29 30 54 55 62 74 75 76 87 88 89
 *   word read (2 bytes): 5 48 49 73 79..86 97 103 108 110; signed word read (2 bytes): 46 58 96
 * The older chip's: the same, except that it knows neither 6 nor 77 nor 5 nor 58, takes 61 as a
 * bare command, reads 90 (the word written with 42) as a word, and reads 46 and 96 as plain
 * (unsigned) words.
 * A command is carried out when its last data byte arrives (a bare one when its opcode arrives);
 * the chip then offers its 16-bit checksum on the data port, high byte first: opcode + the words
 * it received, modulo 65536 (a one-word command counts only the word it got; a bare command's
 * checksum is its opcode). A read is answered with the value as it stands when the opcode arrives;
 * no checksum follows a read. Opcode 57 resets the host interface (drops any transfer, selection
 * and axes are kept) and offers no checksum.
 *
 * Out-of-step traffic, as the chip handles it (it never hangs or crashes):
 *   - an opcode the chip does not know is ignored: nothing is carried out and nothing is offered;
 *   - a data byte written when no command is waiting for data is dropped;
 *   - a data-port read with nothing to deliver returns 0 (and a command waiting for data keeps
 *     waiting);
 *   - while the ready bit is clear (only under a fault, see below) the host interface takes
 *     nothing: bytes written to base+0 and base+1 are lost and data-port reads return 0.
 *
 * Without a fault the chip is always ready.
 *
 * ---------------------------------------------------------------------------------------------
 * Axes (1..8, default 4; opcode 108 answers 0x0021 | (count - 1) << 11).
 *
 * Buffered registers take effect on update: 26 updates the selected axis, 91 (one word) every
 * axis whose bit is set (bit n-1 = axis n; bits of missing axes are ignored). Buffered: target 16,
 * velocity 17, acceleration 18, jerk 19, ratio 20, breakpoint 22, max acceleration 21, the gains
 * and filter words 37..43 and 47. Reads of these registers (74 target, 75 velocity, 76
 * acceleration, 88 jerk, 89 ratio, 87 breakpoint, 79, 80..85 = 37, 38, 39, 40, 43, 41, 86 = 47)
 * return the buffered value, the one last written, so a write reads back at once (42 has no
 * read on the newer chip; the older one reads it back with 90). Immediate:
 * 77 set actual position, 102 limit configuration, 56 (read back with 97), 98 (read back with
 * 110), 50, 6, 104, and the bare commands.
 *
 * Profile: trapezoidal, in closed form, the chip's time base 2500 ticks a second. Velocity V and
 * acceleration A are 16.16 fixed point in counts/tick and counts/tick^2 and are used by magnitude
 * (the target gives the direction): register 2097152 = 32 counts/tick = 80000 counts/s. An update
 * plans from the present commanded position and velocity: accelerate to V, cruise, decelerate to
 * stop on the target; an axis moving away from the target, or too fast to stop in time, first
 * decelerates to rest and then starts over; an axis faster than a lowered V decelerates to it.
 * The commanded position is the profile rounded to whole counts, kept one count short of the
 * target until the profile ends, and lands EXACTLY on the target when it ends; status bit 10
 * clears at that same moment, so "commanded == target" and "not in motion" mean arrival.
 *   Arrival time of a move that starts at rest, D = |target - commanded position|:
 *     T = V/A + D/V chip ticks when D >= V*V/A, else T = 2*sqrt(D/A);
 *     updated at simulated time m0 (ms), the commanded position first equals the target at time
 *     m0 + ceil(T / 2.5) ms, that is within [m0 + T/2.5, m0 + T/2.5 + 1).
 *   With V = 0 an update only brings the axis to rest (short of its target); with A = 0 it stops
 *   at once where it is.
 * The simulation advances in steps of 1 ms of simulated time.
 *
 * Servo: each millisecond the actual position (55) closes half the remaining error to the
 * commanded position (29), rounded toward the commanded position, so a move lags by about twice
 * its speed per ms; at rest an error of one count is left alone (stiction), so the actual position
 * settles within 1 count of the target. 96 is commanded - actual, clamped to 16 bits.
 *
 * Status word (49): bit 10 in motion; bit 0 motion complete (set while at rest, as the older
 * chip reports it); bit 8 motor on; event bits, cleared by 51: bit 3 the
 * reference edge was captured, bit 5 the positive limit was hit, bit 6 the negative limit was hit.
 * 48 reads the event bits alone.
 *
 * Reference: an axis's reference input level is 1 while its actual position >= its reference
 * position (default 1000000). Either edge of the input, while the capture is armed, captures the
 * actual position at that moment (read with 54), sets status bit 3 and disarms the capture;
 * reading 54 arms it again. The capture is armed at power-up.
 *
 * Limits: each axis has a positive switch, hit while actual >= its positive limit position
 * (default 10000000), and a negative one, hit while actual <= its negative limit position (default
 * -10000000). The inputs are wired normally closed: a switch's level is 1 while not hit, 0 while
 * hit. 103 limit word: axis n has its positive input in bit 2(n-1) and its negative input in bit
 * 2(n-1)+1 (axes 5..8 in bits 8..15). 102 limit configuration: for axes 1..4 (bits 0..7, same
 * layout) the level each input shows when its switch is NOT hit (power-up 0xFF, the wiring above;
 * a 0 bit declares a normally-open switch). An input whose level differs from its configured level
 * counts as hit; axes 5..8 always use level 1. A hit switch stops a motion toward it at once, where
 * the axis stands (commanded := actual, short of the target) and sets event bit 5 or 6; a switch
 * becoming hit also sets its bit. Motion away from a hit switch is allowed. 113 stops the selected
 * axis from looking at its switches, 112 (and power-up) turns that on again.
 *
 * Other commands: 51 clears the event bits; 63 defines the present actual position as 0 and 77
 * sets it to the value: both shift the axis's whole frame (actual, commanded, targets, profile,
 * reference and limit positions) so nothing moves and nothing jumps; 66 motor off (the
 * trajectory stops at once, commanded := actual, the axis stays where it is and updates move
 * nothing until 67); 67 motor on (holds the present position); 70 stop: sets the buffered
 * velocity to 0 (75 then reads 0), so the next update brings the axis to rest at its acceleration;
 * 9, 10, 11, 12 store a profile mode read back with 73 (0..3; every mode runs the trapezoid).
 * Reads: 30 commanded velocity (16.16 counts/tick), 62 time counter (chip ticks since power-up),
 * 46 motor output (active gain 37 times the error, clamped to 16 bits, 0 with the motor off).
 * 5 and 58 read 0. Other bare commands are accepted and change nothing modelled.
 *
 * Board: output latch bits 0..5 the output channels, bit 6 set = brake of motor 1 (axis 1)
 * released, bit 7 set = brake of motor 2 (axis 2) released; power-up latch 0xC0 (both released)
 * so a fresh board moves. An engaged brake holds its axis: the actual position stays put while
 * the chip's trajectory carries on, so the error grows; on release the axis catches up. Motors are
 * on at power-up. Register values at power-up are 0.
 *
 * ---------------------------------------------------------------------------------------------
 * Time. Simulated time counts ms from power-up (tx390sim_configure or first use).
 *   mode=realtime (default): time follows CLOCK_MONOTONIC.
 *   mode=fast: time stands still except that EVERY tx390sim_ticks_ms call advances it by 1 ms
 *     (and tx390sim_advance_ms by its argument); port accesses and the other calls never advance
 *     it. Runs are deterministic.
 * tx390sim_ticks_ms returns simulated time, wrapping at 32 bits. tx390sim_sleep_until lets a waiting
 * caller sleep in real-time mode instead of reading the clock in a loop.
 *
 * ---------------------------------------------------------------------------------------------
 * Scenario text (TX390_SIM and tx390sim_configure): "key=value;key=value", blanks around keys and
 * values ignored, empty entries allowed. Numbers are decimal or 0x-hex, positions may be negative.
 *   mode=fast|realtime      time source (default realtime)
 *   chip=newer|older        the chip, whatever driver talks to the board (default: the chip of
 *                           the driver making each access, see tx390sim_driver_bus)
 *   axes=N                  1..8 (default 4)
 *   base=PORT               0..65535 (default 528)
 *   ref<n>=POS              reference position of axis n (default 1000000)
 *   limp<n>=POS, limn<n>=POS  positive / negative limit position of axis n (default +-10000000);
 *                           limn must lie below limp
 *   inputs=BYTE             digital input byte (default 0)
 *   escape_at=MS            an Escape press (down and up) at that simulated time
 *   escape=down|up          Escape held down from power-up (default up)
 *   fault=F                 inject a fault; may be given more than once to combine:
 *     never_ready           the ready bit never sets
 *     all_ones              every port reads 0xFF and writes go nowhere: no board at all
 *     drop_ready:N          after N data-port bytes (reads and writes) the ready bit clears
 *                           for good
 *     bad_checksum          every checksum offered is wrong (bitwise inverted)
 *     ready_after:K         the first K status reads show not ready, then ready
 *     none                  no fault (clears the faults named before it)
 * n runs 1..axes. An unknown key or bad value makes tx390sim_configure return -1 with a one-line
 * message on stderr and change nothing. TX390_SIM at first use keeps its valid entries: each bad
 * one (an unknown key, a bad value, an axis beyond axes=, limits that cross, which leave that
 * axis's positions at their defaults) is named once on stderr,
 *   tx390sim: TX390_SIM: ignored 'colour=blue' (unknown key 'colour'); the other entries apply
 * and the rest applies.
 * @endverbatim
 */
/* clang-format on */
#ifndef TX390SIM_H
#define TX390SIM_H

#include <stdint.h>

#if defined(_WIN32)
/** Marks the simulated board's exported functions (dllexport on Windows, default visibility
 * elsewhere). */
#define TX390SIM_API __declspec(dllexport)
#else
/** Marks the simulated board's exported functions (dllexport on Windows, default visibility
 * elsewhere). */
#define TX390SIM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every function may be called from any thread; calls are taken one at a time. None blocks
 * except tx390sim_sleep_until. */

/* ---- bus, as the driver's backend resolves it ---- */

/** One byte read from an I/O port.
 * @param port the port number; the board answers at its base to base + 3, other ports read 0xFF.
 * @return the byte the port delivers. */
TX390SIM_API uint8_t tx390sim_port_in(uint16_t port);
/** One byte written to an I/O port.
 * @param port  the port number; writes to ports other than base to base + 3 are ignored.
 * @param value the byte. */
TX390SIM_API void tx390sim_port_out(uint16_t port, uint8_t value);
/** A simulated port read, as tx390sim_port_in. */
typedef uint8_t (*tx390sim_port_in_fn)(uint16_t port);
/** A simulated port write, as tx390sim_port_out. */
typedef void (*tx390sim_port_out_fn)(uint16_t port, uint8_t value);
/** The bus as the driver library of one generation reaches it: ports that make the board the
 * chip that generation was written for, the newer chip for 3 and 2 and the older one for 1,
 * unless the scenario names a chip (chip=). The plain tx390sim_port_in and tx390sim_port_out are
 * the newer chip's. The driver asks for its bus when it loads the board, so each library of a
 * process gets its own chip.
 * @param generation 3 axdrv_c, 2 axdrv_b, 1 axdrv_a.
 * @param port_in    receives the generation's port read.
 * @param port_out   receives the generation's port write.
 * @return 0, or -1 for another generation or a null pointer. */
TX390SIM_API int tx390sim_driver_bus(int generation, tx390sim_port_in_fn* port_in,
                                     tx390sim_port_out_fn* port_out);
/** Millisecond tick counter (simulated time, wrapping). In fast mode every call advances time by
 * 1 ms and returns the new value.
 * @return simulated time in ms since power-up, modulo 2^32. */
TX390SIM_API uint32_t tx390sim_ticks_ms(void);
/** Reads the Escape key and consumes a press.
 * @return nonzero when Escape is down now or was pressed since the previous call, else 0. */
TX390SIM_API int tx390sim_escape(void);
/** Sleeps until tx390sim_ticks_ms would return ms or later and returns at once when that time
 * has come. In fast mode it returns at once and leaves time alone: there time passes only as it
 * is read, so a caller that would sleep reads it instead.
 * @param ms the tick to sleep until, at most 2^31 - 1 ahead (wrapping). */
TX390SIM_API void tx390sim_sleep_until(uint32_t ms);

/* ---- control ---- */

/** Power-up reset, then applies the scenario text (the keys above).
 * @param scenario "key=value;key=value"; NULL or "" for the defaults.
 * @return 0, or -1 on a bad key or value (message on stderr, nothing changed, not even the
 *         reset). */
TX390SIM_API int tx390sim_configure(const char* scenario);
/** Injects a fault now, on top of those in force. The counts of drop_ready and ready_after
 * start now.
 * @param fault the syntax of the fault= value: never_ready, all_ones, drop_ready:N,
 *              bad_checksum, ready_after:K, or none (clears all).
 * @return 0, or -1 on bad text (nothing changed). */
TX390SIM_API int tx390sim_set_fault(const char* fault);

/** Presses and releases Escape: seen once by tx390sim_escape. */
TX390SIM_API void tx390sim_press_escape(void);
/** Holds Escape down or releases it.
 * @param down 1 to hold it down, 0 to release it. */
TX390SIM_API void tx390sim_hold_escape(int down);

/** Sets the digital input byte that base + 3 reads.
 * @param bits the input byte. */
TX390SIM_API void tx390sim_set_inputs(uint8_t bits);
/** The digital output latch as last written to base + 3.
 * @return the latch (0xC0 at power-up: both brakes released). */
TX390SIM_API uint8_t tx390sim_output_latch(void);
/** The last byte written to the config port, base + 2.
 * @return the byte, 0 at power-up. */
TX390SIM_API uint8_t tx390sim_config_byte(void);
/** The axis the chip has selected.
 * @return 1 to the axis count. */
TX390SIM_API int tx390sim_selected_axis(void);

/** Moves an axis's reference switch. No edge event is raised by moving it this way.
 * @param axis     1 to the axis count; other axes are ignored.
 * @param position the reference position, in the axis's present counts (what 55 reads). */
TX390SIM_API void tx390sim_set_reference(int axis, int32_t position);
/** Moves an axis's limit switches. No limit event is raised by moving them this way, except
 * that a limit found hit at once sets its event bit.
 * @param axis     1 to the axis count; other axes are ignored.
 * @param negative the negative limit position, in the axis's present counts.
 * @param positive the positive limit position; a pair with negative >= positive is ignored. */
TX390SIM_API void tx390sim_set_limits(int axis, int32_t negative, int32_t positive);

/** An axis's actual position.
 * @param axis 1 to the axis count.
 * @return the actual position in counts, 0 for an axis out of range. */
TX390SIM_API int32_t tx390sim_actual_position(int axis);
/** An axis's commanded position: the profile, rounded to whole counts.
 * @param axis 1 to the axis count.
 * @return the commanded position in counts, 0 for an axis out of range. */
TX390SIM_API int32_t tx390sim_commanded_position(int axis);
/** The target an axis's trajectory runs to: the updated one (74 reads the buffered one).
 * @param axis 1 to the axis count.
 * @return the target in counts, 0 for an axis out of range. */
TX390SIM_API int32_t tx390sim_target(int axis);
/** Whether an axis's trajectory is running.
 * @param axis 1 to the axis count.
 * @return 1 in motion (status bit 10), 0 at rest or for an axis out of range. */
TX390SIM_API int tx390sim_in_motion(int axis);
/** Whether an axis's motor is on.
 * @param axis 1 to the axis count.
 * @return 1 on, 0 off or for an axis out of range. */
TX390SIM_API int tx390sim_motor_on(int axis);

/** Simulated time, without advancing it.
 * @return ms since power-up, modulo 2^32. */
TX390SIM_API uint32_t tx390sim_now_ms(void);
/** Advances simulated time (in real-time mode: skips ahead of the clock).
 * @param ms the milliseconds to advance by. */
TX390SIM_API void tx390sim_advance_ms(uint32_t ms);

#ifdef __cplusplus
}
#endif

#endif /* TX390SIM_H */
