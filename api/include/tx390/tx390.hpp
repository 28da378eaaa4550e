// The C++ API of the TX-390 driver library: one include for all of it.
#pragma once

/** @file
 * The C++ API over the exported C interface of one generation of the driver library (C++20,
 * library tx390pp: `pkg-config --cflags --libs tx390pp`, or `find_package(tx390)` and
 * `tx390::tx390pp`).
 *
 * - Driver (tx390/driver.hpp): a generation, loaded at run time (Driver::load()) or the one the
 *   program links (tx390/linked_driver.hpp). What a generation lacks is a Capability it does
 *   not have and a std::nullopt where it would be asked for, never a null call.
 * - Board and Axis (tx390/board.hpp): the board, its text commands with the tools' strictness
 *   (tx390/strict_line.hpp), and its axes in counts.
 * - StageAxis (tx390/stage_axis.hpp): with a stage profile (tx390/profile.hpp,
 *   Board(const Profile&, const BoardOptions&)), an axis by name in the profile's unit, every
 *   target, velocity and acceleration checked against its limits before anything is sent.
 * - Settings backup (tx390/settings.hpp): the chip settings read into a profile, and a
 *   profile's settings shown as changes and loaded.
 * - Errors (tx390/errors.hpp): Errc and error_category() for the ErrorStatus codes; Error
 *   (std::system_error) for a code a call left, CommandFailed for a text command's failure
 *   report, LineRefused for a line not read as typed.
 * - Recorder (tx390/recorder.hpp): axes sampled on a thread of their own.
 *
 * @par Threads
 * As thread-safe as the C library, and no more: any thread may call, the library's own lock
 * keeps each export's exchanges whole, and a wait lets go of it between its polls. Board, Axis
 * and Driver hold no state that changes after construction, so one object may be used from
 * several threads at once. ErrorStatus is library-wide, so a code is blamed on the call whose
 * check reads it: when two threads call at once, a code left by one may be thrown by the
 * other. The cancel request (Driver::cancel(), and the limits of Board::run() and
 * Axis::find_edge() that raise it) ends every wait and edge search running in the process;
 * Axis::wait() polls by itself and its stop request ends that wait alone.
 *
 * @par Aborted waits
 * A wait that its Limits end (a timeout, a stop request) stops the axes it waited on with a
 * smooth stop (ST), so that giving up on a move never leaves it running: Axis::wait() stops its
 * axis, a canceled WS, WT, WA or WC of Board::run() the axes stop_command_after_wait() names.
 * An edge search stops its axis itself.
 *
 * @par Errors
 * A query (Axis::position(), ...) answers 0 when its read failed, so the API looks at
 * ErrorStatus after a query only when it answered 0, and after every command; it clears a code
 * it has thrown (and one the library's load-time step left), so that the next code read is the
 * next call's. axdrv_a keeps no error status: there only report texts tell a failure.
 */

#include "tx390/board.hpp"
#include "tx390/driver.hpp"
#include "tx390/errors.hpp"
#include "tx390/recorder.hpp"
#include "tx390/settings.hpp"
#include "tx390/stage_axis.hpp"
#include "tx390/strict_line.hpp"
#include "tx390/text_line.hpp"
