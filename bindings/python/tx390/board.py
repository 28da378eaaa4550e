"""The Pythonic surface: one Board object over one loaded generation of the library."""

from __future__ import annotations

import ctypes
import enum
import operator
import os
import sys
import threading
from typing import TYPE_CHECKING, Any, Callable, Dict, Iterator, List, Optional, Union

from ._abi import CommandEntry, exports
from ._error_text import error_text, is_error_report
from ._generations import GENERATIONS
from ._library import PathLike, load_library, set_cancel_event
from ._wait import Motion, run_cancellable
from ._owner import UNKNOWN_OWNER, board_owner, on_real_ports
from .profile import AxisProfile, Profile, load_profile
from .errors import (
    BoardBusy,
    BoardError,
    BoardNotFound,
    BoardNotReadyError,
    CommandError,
    TX390Error,
    UnsupportedError,
)

if TYPE_CHECKING:
    from .stage import StageAxis

__all__ = ["Board", "WaitResult", "is_error_report", "make_entry"]

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1

# execute writes at most 255 characters and a zero; translate passes on at most 128.
REPORT_SIZE = 256

# The base address the library sets when it loads.
DEFAULT_BASE = 528

# Axis 255 tells execute that no axis was named (axdrv_c and axdrv_b; axdrv_a refuses it).
NO_AXIS = 255

# An axis number that no board has (the library counts at most eight): execute refuses it on
# entry, before anything reaches the bus, which makes it the binding's probe of the installed
# axes and its way of clearing a code that an earlier call left.
_NEVER_INSTALLED = 254

# As many status reads as the library's own ready poll makes before it gives up.
_READY_READS = 5000

Text = Union[str, bytes, bytearray]


class WaitResult(enum.IntEnum):
    """How wait_stop ended. The values are the newest generation's codes; the oldest
    generation's own codes are translated to the member of the same meaning.

    axdrv_b's `moving` answers the other way round, so its wait ends with STOPPED at the first
    poll of an axis that is still moving, and never ends for an axis at rest short of its
    target; the binding passes that on as it is."""

    NO_AXIS = -1  # the library's answer for an axis above the installed ones (the binding
    #               refuses such an axis with ValueError before the call)
    GAVE_UP = 0  # axdrv_a only: nothing changed for 400 polls, or cancel() ended the wait
    STOPPED = 1  # `moving` answered 0: in axdrv_c the axis is at rest, short of its target
    AT_TARGET = 2  # the position reached the target
    CANCELED = 3  # cancel() (in axdrv_c also Escape) ended the wait; not in axdrv_a


# WaitStop's answers by the style of its wait: the comparing wait (axdrv_a) answers 1 after a
# completed wait (position equals target), 0 when it gave up and 2 for an axis out of range.
_WAIT_RESULTS: Dict[str, Dict[int, WaitResult]] = {
    "pumped": {
        -1: WaitResult.NO_AXIS,
        1: WaitResult.STOPPED,
        2: WaitResult.AT_TARGET,
        3: WaitResult.CANCELED,
    },
    "comparing": {0: WaitResult.GAVE_UP, 1: WaitResult.AT_TARGET, 2: WaitResult.NO_AXIS},
}

# One lock per generation (each has its own library state): a call, the check of the code it
# left and the clearing of an earlier one are taken together, so that two threads making short
# calls do not see each other's codes.
_locks: Dict[str, threading.RLock] = {}
_locks_guard = threading.Lock()


def _generation_lock(generation: str) -> threading.RLock:
    with _locks_guard:
        return _locks.setdefault(generation, threading.RLock())


def _integer(value: object, what: str, low: int, high: int) -> int:
    # bool is an int, but True as a position or an axis is a mistake rather than a number.
    if isinstance(value, bool):
        raise TypeError(f"{what} must be an integer, not bool")
    try:
        number = operator.index(value)  # type: ignore[arg-type]  # any object: checked here
    except TypeError:
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}") from None
    if not low <= number <= high:
        raise ValueError(f"{what} must be in {low}..{high}, not {number}")
    return number


def _int32(value: object, what: str) -> int:
    # Refused rather than wrapped: the library would silently take the low 32 bits.
    return _integer(value, what, INT32_MIN, INT32_MAX)


def _byte(value: object, what: str) -> int:
    # Where the library counts only the low 8 bits, a larger value would alias a small one.
    return _integer(value, what, 0, 255)


def _text(value: object, what: str) -> bytes:
    """bytes for a C string: str is encoded as latin-1, the library's 8-bit text."""
    if isinstance(value, str):
        try:
            data = value.encode("latin-1")
        except UnicodeEncodeError as error:
            raise ValueError(f"{what} must be latin-1 text: {error}") from None
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise ValueError(f"{what} must not contain a NUL character")
    return data


def make_entry(code: int, name: Text) -> CommandEntry:
    """A CommandEntry from its Code (0..0xFFFF) and its name (up to five characters)."""
    number = _integer(code, "code", 0, 0xFFFF)
    data = _text(name, "name")
    if len(data) > 5:
        raise ValueError(f"name must have at most 5 characters, not {len(data)}")
    return CommandEntry(number, len(data), data)


# A row of no command class and no library-level command: execute answers "Command not found"
# for an installed axis and "wrong axis number" for any other, sending nothing either way.
_PROBE_ENTRY = make_entry(0x0000, "")


def _decode(buffer: "ctypes.Array[ctypes.c_char]") -> str:
    return buffer.value.decode("latin-1")


# translate reads the first 255 characters, trimmed of these at both ends.
_LINE_LENGTH = 255
_TRIMMED = bytes(range(1, 33))


def _named_axis(text: bytes) -> int:
    """The axis a text command acts on, as translate reads it: its leading axis digit, else
    (no digit, or one that names no axis) 0, every axis."""
    line = text[:_LINE_LENGTH].strip(_TRIMMED)
    return line[0] - ord("0") if line[:1] in (b"0", b"1", b"2", b"3", b"4") else 0


class Board:
    """The TX-390 board as one generation of the library ("c" newest, "b", "a" oldest) sees it.

    library_path is the library file or a directory holding it; without it the library is taken
    from the directory in TX390_LIBRARY_DIR, else found by the loader's search. The library's
    state is per process: two Board objects of one generation share it.

    Board() raises BoardNotFound when no board answers (the library's Board_Installed), and
    BoardBusy instead when it does not answer because another process owns it (on the real
    ports, the library holds a lock of the base address); with require=False the object is made
    anyway, for diagnostics, and no board test is made (its wait_stop and find_edge make it
    before they wait).

    Arguments are checked before anything reaches the library: integers must fit the range that
    the library reads (a stage type or a set-up byte 0..255, other values 32-bit signed), and an
    axis must be one of the installed axes 1..`axes` (0 too where it means every axis), else
    ValueError; a call that the generation does not export raises UnsupportedError.

    Errors: a call after which the library's ErrorStatus holds a code raises BoardError (with
    the code and its text); a code an earlier call left is cleared before each call, so it is
    never blamed on a later one. axdrv_a keeps no ErrorStatus: there chip failures go unseen,
    except that its waits check the chip's ready bit afterwards (BoardNotReadyError). command()
    and execute() raise CommandError for an error report.

    Waits (wait_stop, find_edge, and command/execute, whose rows may wait) take a timeout in
    seconds: past it the wait is canceled and TimeoutError raised; the axis may still move
    (stop() stops it). Ctrl-C cancels any of them, stops the axes it waited on (stop()) and
    raises KeyboardInterrupt, saying so, within a few poll intervals (well under 100 ms).

    profile: a stage profile (a file name, or a Profile from tx390.profile): its board's
    generation (generation must then be left out or be the same), its base address, and
    TX390_BUS from its bus unless the environment sets it; board.axis("x") then moves that axis
    in its unit (tx390.stage.StageAxis). With a profile the moves in counts (move_abs, move_rel,
    the multi-axis and vector moves) and set_velocity are checked against the profile's soft
    limits and maximum velocity too, and a refused one raises tx390.profile.LimitError (a
    ValueError) before anything reaches the bus; a relative move reads the axis's target (TT)
    for that check. command() and execute() send the text language as it is, unchecked.

    Units: positions and distances in counts; velocities in counts per second; accelerations in
    counts per second per chip tick, the chip counting 2500 ticks a second, so an acceleration
    of a is 2500 * a counts/s^2 (set_velocity, set_acceleration, the vector moves and the text
    commands SV and SA all use these units).

    Threads: any thread may call; the library serialises the calls and a wait lets others in
    between its polls. ErrorStatus is one per library: the binding keeps short calls of several
    threads apart, but a code set by another thread's call during a wait may be reported by
    either. `lib` holds the raw functions with their prototypes declared (board.lib.getQMC(108))
    for what this class does not wrap; they are not checked.
    """

    def __init__(
        self,
        generation: Optional[str] = None,
        library_path: Optional[PathLike] = None,
        *,
        require: bool = True,
        profile: Union[None, str, "os.PathLike[str]", Profile] = None,
    ) -> None:
        #: The stage profile, or None: then everything is in counts and unchecked.
        self.profile = _profile(profile)
        generation = _profile_generation(self.profile, generation)
        if self.profile is not None and not os.environ.get("TX390_BUS"):
            os.environ["TX390_BUS"] = self.profile.board.bus
        self.lib, self.library_path = load_library(generation, library_path)
        self.generation = generation
        self._facts = GENERATIONS[generation]
        self._names = frozenset(exports(generation))
        self._keeps_error_status = self._facts.has_error_status
        self._lock = _generation_lock(generation)
        self._base = DEFAULT_BASE
        self._present = False
        #: The installed axes as the library counted them when it loaded (1 to 4): valid axis
        #: numbers are 1 to axes.
        self.axes = self._installed_axes()
        if self.profile is not None:
            self._check_profile_axes(self.profile)
            if self.profile.board.base != DEFAULT_BASE:
                self.set_base_address(self.profile.board.base)
        if require and not self.installed():
            self._raise_if_busy(f"Board(axdrv_{generation}, {self.library_path})")
            raise BoardNotFound(
                f"no TX-390 board answers at base address {self._base} "
                f"(axdrv_{generation}, {self.library_path}); "
                "Board(require=False) gives an object anyway"
            )

    # ---- the stage profile -------------------------------------------------------------------

    def _check_profile_axes(self, profile: Profile) -> None:
        for axis in profile.axes:
            if axis.number > self.axes:
                raise ValueError(
                    f"the profile's axis {axis.label} is not installed: the board has "
                    f"{self.axes} axes"
                )

    def axis(self, axis: Union[str, int]) -> "StageAxis":
        """The profile's axis of that name (or board number), which moves in its unit;
        ValueError without a profile or for an axis it does not name."""
        from .stage import StageAxis

        if self.profile is None:
            raise ValueError("Board.axis needs a profile: Board(profile=\"stage.toml\")")
        if isinstance(axis, str):
            return StageAxis(self, self.profile.axis(axis))
        found = self.profile.find(_byte(axis, "axis"))
        if found is None:
            raise ValueError(f"the profile names no axis {axis}")
        return StageAxis(self, found)

    def _profile_axes(self, number: int) -> Iterator[AxisProfile]:
        """The profile's entries of the axis (0: every installed axis) that it names."""
        if self.profile is None:
            return
        for axis in self.profile.axes:
            if number in (0, axis.number):
                yield axis

    def _check_targets(self, number: int, value: int, relative: bool) -> None:
        for axis in self._profile_axes(number):
            axis.check_target_counts(self.target(axis.number) + value if relative else value)

    def target(self, axis: int) -> int:
        """The target position of the axis in counts (the text command TT)."""
        number = self._axis(axis)
        report = self.command(f"{number}TT")
        return int(report.split(":", 1)[1])

    def __repr__(self) -> str:
        return f"Board(generation={self.generation!r}, library_path={self.library_path!r})"

    # ---- calling the library -----------------------------------------------------------------

    def provides(self, name: str) -> bool:
        """True when the loaded generation exports the function of that name."""
        return name in self._names

    def _function(self, name: str) -> Callable[..., Any]:
        if name not in self._names:
            raise UnsupportedError(f"axdrv_{self.generation} does not export {name}")
        function: Callable[..., Any] = getattr(self.lib, name)
        return function

    def _refused_execute(self) -> str:
        report = ctypes.create_string_buffer(REPORT_SIZE)
        self.lib.execute(_NEVER_INSTALLED, _PROBE_ENTRY, 0, report)
        return _decode(report)

    def _installed_axes(self) -> int:
        """The library's installed axis count, found without bus traffic: execute refuses every
        axis above it on entry."""
        for axis in range(1, 9):
            report = ctypes.create_string_buffer(REPORT_SIZE)
            self.lib.execute(axis, _PROBE_ENTRY, 0, report)
            if "wrong axis number" in _decode(report):
                return axis - 1
        return 8

    def _error_code(self) -> Optional[int]:
        if not self._keeps_error_status:
            return None
        code: int = self.lib.get_ErrorStatus()
        return code

    def _clear_error_status(self) -> None:
        # Only execute and translate clear the code; execute for an axis that no board has
        # clears it and sends nothing.
        if self._error_code():
            self._refused_execute()

    def _raise_error_status(self, call: str) -> None:
        code = self._error_code()
        if code:
            raise BoardError(code, error_text(code), call)

    def _call(self, call: str, name: str, *args: object) -> Any:
        """The export, with any code it leaves raised as BoardError."""
        function = self._function(name)
        with self._lock:
            self._clear_error_status()
            result = function(*args)
            self._raise_error_status(call)
        return result

    def _int_call(self, call: str, name: str, *args: object) -> int:
        return int(self._call(call, name, *args))

    def _blocking(
        self, call: str, function: Callable[[], Any], timeout: Optional[float], axis: int
    ) -> Any:
        """A call that may wait on the axis (0: every axis), ended by the timeout or Ctrl-C
        through the cancel request; after Ctrl-C the axis is stopped too."""
        return run_cancellable(function, self.cancel, timeout, call, Motion(axis, self.stop))

    def _raise_if_busy(self, call: str) -> None:
        """BoardBusy when the board does not answer because another process owns it."""
        owner = board_owner(self._base) if on_real_ports() else None
        if owner is not None:
            raise BoardBusy(self._base, None if owner == UNKNOWN_OWNER else owner, call)

    def _require_present(self, call: str) -> None:
        if not self._present and not self.installed():
            self._raise_if_busy(call)
            raise BoardNotFound(f"{call}: no TX-390 board answers at base address {self._base}")

    def _require_ready(self, call: str) -> None:
        """The ready bit, read as the library's own poll reads it: before a wait (the library
        waits on a chip that does not answer until it does) and, in axdrv_a, after it (with no
        error code to tell, a wait given up on an unready chip looks like any other)."""
        status = self._function(
            "get_BoardStatus" if "get_BoardStatus" in self._names else "StatusBoard"
        )
        for _ in range(_READY_READS):
            if status() & 0x80:
                return
        raise BoardNotReadyError(f"{call}: the chip is not ready, so the wait cannot end by itself")

    def _axis(self, value: object, every: bool = False) -> int:
        """An installed axis, or 0 (every axis) where every is true."""
        axis = _byte(value, "axis")
        low = 0 if every else 1
        if not low <= axis <= self.axes:
            allowed = f"1 to {self.axes}" + (" or 0 for every axis" if every else "")
            raise ValueError(f"axis {axis} is not installed: give {allowed}")
        return axis

    # ---- board set-up ------------------------------------------------------------------------

    def set_base_address(self, port: int) -> None:
        """Moves the library to the board at another base port (528 at load)."""
        port = _integer(port, "port", 0, 0xFFFF)
        self.lib.Set_BaseAddress(port)
        if port != self._base:
            self._present = False
        self._base = port

    def installed(self) -> bool:
        """True when a board answers at the base address (the library's Board_Installed: the
        gain register of the selected axis is written and read back). Raises no BoardError: its
        answer is the diagnosis."""
        with self._lock:
            self._clear_error_status()
            self._present = bool(self.lib.Board_Installed() & 0xFF)
        return self._present

    def axis_count(self) -> int:
        """The axis count that the chip reports now, 1 to 8 (`axes` is the library's count
        from load time, which the axis checks use)."""
        return self._int_call("axis_count", "Axis_Installed")

    def init(self, setup: int = 9) -> int:
        """Initialises the board with the set-up byte; returns the status byte at the end.

        Raises BoardNotReadyError when the chip was not ready at the start."""
        status = self._int_call("init", "InitBoard", _byte(setup, "setup"))
        if status == -1:
            raise BoardNotReadyError("init: the chip was not ready")
        return status

    def init_axis(self, axis: int) -> None:
        """Loads the axis defaults."""
        self._call("init_axis", "InitAxis", self._axis(axis))

    def init_stage(self, axis: int, stage_type: int) -> None:
        """Loads the stage preset (1 to 5 or 15; any other type gives the axis defaults)."""
        self._call("init_stage", "InitStage", self._axis(axis), _byte(stage_type, "stage type"))

    def init_limits(
        self, axis1: bool = False, axis2: bool = False, axis3: bool = False, axis4: bool = False
    ) -> None:
        """Limit configuration by flags: a true flag clears that axis's pair (switches that
        read 0 while not hit); all false keeps every pair set."""
        flags = (1 if flag else 0 for flag in (axis1, axis2, axis3, axis4))
        self._call("init_limits", "Init_LS", *flags)

    def autodetect_limits(self) -> Optional[int]:
        """Adopts the present limit input levels as the limit configuration and returns it,
        or None (and writes nothing) when both inputs of some axis disagree."""
        configuration = self._int_call("autodetect_limits", "autodetect")
        return None if configuration == -1 else configuration

    # ---- status ------------------------------------------------------------------------------

    def board_status(self) -> int:
        """The board's status byte: bit 7 ready, bits 0 to 3 the reference inputs of axes 1-4."""
        return self._int_call("board_status", self._facts.board_status_export)

    def error_status(self) -> Optional[int]:
        """The code the library's ErrorStatus holds (0 for none), or None where the generation
        keeps none (a). The binding's calls raise BoardError for a code, so this is for the raw
        functions of `lib` and for check=False."""
        return self._error_code()

    def cancel(self) -> None:
        """Raises the cancel request (as Escape): it ends an edge search, every wait_stop and
        the waiting text commands. Safe from any thread while another is inside the library,
        and from a signal handler."""
        if sys.platform == "win32":
            set_cancel_event(self.generation)
        else:
            self.lib.axdrv_cancel()

    def stop(self, axis: int = 0) -> None:
        """Stops the axis (0: every installed axis) smoothly where it is: the text command ST,
        which makes the position the axis has reached its target. It does not wait for the
        axis to come to rest (wait_stop does)."""
        number = self._axis(axis, every=True)
        report = ctypes.create_string_buffer(REPORT_SIZE)
        self.lib.translate(f"{number}ST".encode("ascii"), report)
        self._checked_report("stop", _decode(report), check=True)

    # ---- positions and state -----------------------------------------------------------------

    def position(self, axis: int) -> int:
        """The actual position of the axis, in counts."""
        return self._int_call("position", "get_pos", self._axis(axis))

    def positions(self) -> List[int]:
        """The actual positions of axes 1 to 4, in counts; those of axes that are not installed
        are 0."""
        values = (ctypes.c_int32 * 4)()
        self._call("positions", "get_pos4", values)
        return list(values)

    def set_position(self, axis: int, position: int) -> None:
        """Redefines the actual position of the axis, in counts (no effect in axdrv_a)."""
        self._call("set_position", "set_pos", self._axis(axis), _int32(position, "position"))

    def position_error(self, axis: int) -> int:
        """Commanded minus actual position in counts, -32768 to 32767 in every generation
        (axdrv_a's own get_PosErr answers the 16-bit word unsigned)."""
        error = self._int_call("position_error", "get_PosErr", self._axis(axis))
        unsigned = self._facts.position_error_unsigned
        return error - 0x10000 if unsigned and error >= 0x8000 else error

    def status(self, axis: int) -> int:
        """The axis status word, 0 to 65535."""
        return self._int_call("status", "get_stat", self._axis(axis))

    def velocity(self, axis: int) -> int:
        """The measured velocity of the axis in counts per second (measured over 5 ms)."""
        return self._int_call("velocity", "get_v", self._axis(axis))

    def reference(self, axis: int) -> bool:
        """True while the axis's reference input is set."""
        return bool(self._int_call("reference", "get_RefSignal", self._axis(axis)))

    def moving(self, axis: int) -> bool:
        """True while the axis is in motion, in every generation (axdrv_b's own `moving`
        answers the other way round)."""
        answer = bool(self._int_call("moving", "moving", self._axis(axis)) & 0xFF)
        return not answer if self._facts.moving_answers_inverted else answer

    # ---- moves -------------------------------------------------------------------------------

    def move_abs(self, axis: int, position: int) -> None:
        """Starts an absolute move of one axis, or of every installed axis with axis 0, to the
        position in counts. It returns at once; wait_stop waits for the end."""
        number, target = self._axis(axis, every=True), _int32(position, "position")
        self._check_targets(number, target, relative=False)
        self._call("move_abs", "MoveA", number, target)

    def move_rel(self, axis: int, distance: int) -> None:
        """Starts a move by distance counts from the axis's target (axis 0: every installed
        axis)."""
        number, value = self._axis(axis, every=True), _int32(distance, "distance")
        self._check_targets(number, value, relative=True)
        self._call("move_rel", "MoveR", number, value)

    def move_abs_multi(self, *positions: int) -> None:
        """Starts absolute moves of axes 1 and 2, or 1 to 3, together (counts)."""
        self._move_multi("move_abs_multi", "MoveA", positions, "position")

    def move_rel_multi(self, *distances: int) -> None:
        """Starts relative moves of axes 1 and 2, or 1 to 3, together (counts)."""
        self._move_multi("move_rel_multi", "MoveR", distances, "distance")

    def _move_multi(self, call: str, prefix: str, values: tuple[int, ...], what: str) -> None:
        if len(values) not in (2, 3):
            raise TypeError(f"give 2 or 3 {what}s (axes 1, 2 and 3), not {len(values)}")
        self._axis(len(values))  # the last axis moved must be installed
        numbers = [_int32(v, what) for v in values]
        for axis, value in enumerate(numbers, start=1):
            self._check_targets(axis, value, relative=prefix == "MoveR")
        suffix = "_12" if len(values) == 2 else "_123"
        self._call(call, prefix + suffix, *numbers)

    def vector_abs(
        self,
        axis1: int,
        axis2: int,
        position1: int,
        position2: int,
        velocity: int,
        acceleration: Optional[int] = None,
    ) -> None:
        """Starts a straight-line move of two axes to the two positions (counts) at the path
        velocity (counts/s) and, in axdrv_c only, the path acceleration (counts/s per chip tick,
        as set_acceleration); axdrv_a moves axes 1 and 2 only."""
        self._vector("vector_abs", "A", axis1, axis2, position1, position2, velocity, acceleration)

    def vector_rel(
        self,
        axis1: int,
        axis2: int,
        distance1: int,
        distance2: int,
        velocity: int,
        acceleration: Optional[int] = None,
    ) -> None:
        """As vector_abs, by two distances (counts) from the axes' targets."""
        self._vector("vector_rel", "R", axis1, axis2, distance1, distance2, velocity, acceleration)

    def _vector(
        self,
        call: str,
        kind: str,
        axis1: int,
        axis2: int,
        value1: int,
        value2: int,
        velocity: int,
        acceleration: Optional[int],
    ) -> None:
        axes = (self._axis(axis1), self._axis(axis2))
        if axes[0] == axes[1]:
            raise ValueError(f"a vector move needs two different axes, not {axes[0]} twice")
        values = (_int32(value1, "first value"), _int32(value2, "second value"))
        path_velocity = _int32(velocity, "velocity")
        for number, value in zip(axes, values):
            self._check_targets(number, value, relative=kind == "R")
        name = f"axdrv_{self.generation}'s vector move"
        form = self._facts.vector_form
        if form == "with_acceleration":
            if acceleration is None:
                raise TypeError(f"{name} needs an acceleration")
            path_acceleration = _int32(acceleration, "acceleration")
            self._call(call, "Vector" + kind, *axes, *values, path_velocity, path_acceleration)
            return
        if acceleration is not None:
            raise TypeError(f"{name} takes no acceleration")
        if form == "velocity_only":
            self._call(call, "Vector" + kind, *axes, *values, path_velocity)
            return
        if axes != (1, 2):
            raise ValueError(f"{name} runs axes 1 and 2 only, not {axes[0]} and {axes[1]}")
        self._call(call, f"Vector{kind}_12", path_velocity, *values)

    def wait_stop(self, axis: int = 0, timeout: Optional[float] = None) -> WaitResult:
        """Waits until the axis (0: every installed axis in turn) has stopped; a WaitResult.

        timeout: seconds of real time (None: no limit); past it the wait is canceled and
        TimeoutError raised, the axis still moving. Ctrl-C cancels it, stops the axis (0:
        every axis) and raises KeyboardInterrupt. cancel() from
        another thread ends it with CANCELED (GAVE_UP in axdrv_a); Escape also ends axdrv_c's.
        A board that does not answer raises BoardNotFound before the wait, and a chip that is
        not ready BoardNotReadyError before it (the library's wait would poll it for ever) or, in
        axdrv_a, after it (BoardError where the library left a code), instead of an answer."""
        number = self._axis(axis, every=True)
        wait = self._function("WaitStop")
        self._require_present("wait_stop")
        self._require_ready("wait_stop")
        self._clear_error_status()
        raw = int(self._blocking("wait_stop", lambda: wait(number), timeout, number))
        self._raise_error_status("wait_stop")
        if not self._keeps_error_status:
            self._require_ready("wait_stop")
        try:
            return _WAIT_RESULTS[self._facts.wait_style][raw]
        except KeyError:
            raise TX390Error(
                f"WaitStop answered {raw}, which axdrv_{self.generation} never does"
            ) from None

    # ---- tuning and I/O ----------------------------------------------------------------------

    def set_velocity(self, axis: int, velocity: int) -> None:
        """The cruise velocity of the axis's moves in counts per second (axis 0: every
        installed axis), as the text command SV takes it; its sign is dropped."""
        number, value = self._axis(axis, every=True), _int32(velocity, "velocity")
        for entry in self._profile_axes(number):
            entry.check_velocity_counts(value)
        self._call("set_velocity", "set_vel", number, value)

    def set_acceleration(self, axis: int, acceleration: int) -> None:
        """The acceleration (and deceleration) of the axis's moves in counts per second per chip
        tick (axis 0: every installed axis), as the text command SA takes it. The chip counts
        2500 ticks a second, so an acceleration of a is 2500 * a counts/s^2: 4 reaches 10000
        counts/s in one second."""
        self._call(
            "set_acceleration",
            "set_acc",
            self._axis(axis, every=True),
            _int32(acceleration, "acceleration"),
        )

    def set_pid(self, axis: int, p: int, i: int, d: int) -> None:
        """The axis's proportional, integral and derivative gains, 16 bits each."""
        gains = (_integer(g, f"{n} gain", 0, 0xFFFF) for g, n in ((p, "p"), (i, "i"), (d, "d")))
        self._call("set_pid", "set_pid", self._axis(axis), *gains)

    def set_amplifier(self, mode: int) -> bool:
        """Amplifier output mode (2 selects the one, any other value the other); True only when
        the library's report held an error."""
        return bool(self._int_call("set_amplifier", "set_Amplifier", _byte(mode, "mode")) & 0xFF)

    def limits(self) -> int:
        """The limit word: axis n's positive input in bit 2(n-1), its negative one above it."""
        return self._int_call("limits", "get_Limit")

    def limit(self, axis: int) -> int:
        """The two limit input levels of the axis: bit 0 positive, bit 1 negative."""
        return self._int_call("limit", "get_LimitAxis", self._axis(axis))

    def digital_in(self) -> int:
        """The digital input byte."""
        return self._int_call("digital_in", "get_DIN") & 0xFF

    def digital_out(self, bits: int) -> None:
        """Sets output channels 1 to 6 (bits 0 to 5); the brake bits keep their state."""
        self._call("digital_out", "set_DOUT", _integer(bits, "output bits", 0, 0x3F))

    def find_edge(self, axis: int, toward: bool = True, timeout: Optional[float] = None) -> None:
        """Searches the axis's reference edge: toward it (up while the reference input is clear,
        down while it is set), or away from it with toward=False, and returns once the edge is
        found and the axis sent back to it.

        Raises BoardError with code 231 when a limit switch ended the search, 230 when cancel()
        from another thread did; timeout and Ctrl-C as for wait_stop."""
        number = self._axis(axis)
        search = self._function("AutoFindEdge")
        flag = 1 if toward else 0
        self._require_present("find_edge")
        self._clear_error_status()
        self._blocking("find_edge", lambda: search(number, flag), timeout, number)
        self._raise_error_status("find_edge")

    # ---- command language --------------------------------------------------------------------

    def _checked_report(self, call: str, report: str, check: bool) -> str:
        if check:
            code = self._error_code()
            if is_error_report(report):
                raise CommandError(report, code, call)
            if code:
                raise BoardError(code, error_text(code), call)
        return report

    def command(self, text: Text, *, check: bool = True, timeout: Optional[float] = None) -> str:
        """Runs one text command ("1SV80000") and returns its report ("1SV:").

        An error report ("ERROR[translate]: Command not found: 1XY", "No Ref found but Limit
        hit", ...) raises CommandError carrying it, a code left in ErrorStatus BoardError;
        check=False returns every report as it is and raises neither (error_status() then
        tells). A waiting command ("1WS", "WA500", "1FEP") takes the timeout and Ctrl-C as
        wait_stop does; Ctrl-C stops the axis the text names (its axis digit; without one,
        every axis, as the library reads such a line). The axis digit is the library's to
        check: it answers with an error report."""
        data = _text(text, "command text")
        report = ctypes.create_string_buffer(REPORT_SIZE)
        self._blocking(
            "command", lambda: self.lib.translate(data, report), timeout, _named_axis(data)
        )
        return self._checked_report("command", _decode(report), check)

    def execute(
        self,
        axis: int,
        code: int,
        name: Text,
        value: int = 0,
        *,
        check: bool = True,
        timeout: Optional[float] = None,
    ) -> str:
        """Runs one command table row, given by its Code and name ("TP:"), and returns the
        report. axis 0 runs it on every installed axis; 255 (axdrv_c and axdrv_b) means no axis
        named (Ctrl-C then stops every axis). Errors, check, timeout and Ctrl-C as for
        command()."""
        entry = make_entry(code, name)
        number = _byte(axis, "axis")
        if not (number == NO_AXIS and self._facts.axis255_means_all):
            number = self._axis(number, every=True)
        number_value = _int32(value, "value")
        report = ctypes.create_string_buffer(REPORT_SIZE)

        def run() -> None:
            self.lib.execute(number, entry, number_value, report)

        self._blocking("execute", run, timeout, 0 if number == NO_AXIS else number)
        return self._checked_report("execute", _decode(report), check)


def _profile(profile: Union[None, str, "os.PathLike[str]", Profile]) -> Optional[Profile]:
    if profile is None or isinstance(profile, Profile):
        return profile
    if isinstance(profile, (str, os.PathLike)):
        return load_profile(profile)
    raise TypeError(f"profile must be a file name or a Profile, not {type(profile).__name__}")


def _profile_generation(profile: Optional[Profile], generation: Optional[str]) -> str:
    if profile is None:
        return next(iter(GENERATIONS)) if generation is None else generation
    if generation is not None and generation != profile.board.generation:
        raise ValueError(
            f"the profile's board is axdrv_{profile.board.generation}, not axdrv_{generation}"
        )
    return profile.board.generation
