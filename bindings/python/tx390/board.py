"""The Pythonic surface: one Board object over one loaded generation of the library."""

import ctypes
import enum
import operator
import sys

from ._abi import CommandEntry, exports
from ._library import load_library, set_cancel_event
from .errors import BoardNotReadyError, TX390Error, UnsupportedError

__all__ = ["Board", "WaitResult", "make_entry"]

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1

# execute writes at most 255 characters and a zero; translate passes on at most 128.
REPORT_SIZE = 256


class WaitResult(enum.IntEnum):
    """How wait_stop ended. The values are the newest generation's codes; the oldest
    generation's own codes are translated to the member of the same meaning.

    axdrv_b's `moving` answers the other way round, so its wait ends with STOPPED at the first
    poll of an axis that is still moving, and never ends for an axis at rest short of its
    target; the binding passes that on as it is."""

    NO_AXIS = -1  # the axis is above the installed axes; nothing was done
    GAVE_UP = 0  # axdrv_a only: nothing changed for 400 polls, or cancel() ended the wait
    STOPPED = 1  # `moving` answered 0: in axdrv_c the axis is at rest, short of its target
    AT_TARGET = 2  # the position reached the target
    CANCELED = 3  # cancel() (in axdrv_c also Escape) ended the wait; not in axdrv_a


# axdrv_a answers 1 after a completed wait (position equals target), 0 when it gave up and 2 for
# an axis out of range.
_WAIT_RESULTS = {
    "c": {
        -1: WaitResult.NO_AXIS,
        1: WaitResult.STOPPED,
        2: WaitResult.AT_TARGET,
        3: WaitResult.CANCELED,
    },
    "b": {
        -1: WaitResult.NO_AXIS,
        1: WaitResult.STOPPED,
        2: WaitResult.AT_TARGET,
        3: WaitResult.CANCELED,
    },
    "a": {0: WaitResult.GAVE_UP, 1: WaitResult.AT_TARGET, 2: WaitResult.NO_AXIS},
}


def _integer(value, what, low, high):
    # bool is an int, but True as a position or an axis is a mistake rather than a number.
    if isinstance(value, bool):
        raise TypeError(f"{what} must be an integer, not bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}") from None
    if not low <= number <= high:
        raise ValueError(f"{what} must be in {low}..{high}, not {number}")
    return number


def _int32(value, what):
    # Refused rather than wrapped: the library would silently take the low 32 bits.
    return _integer(value, what, INT32_MIN, INT32_MAX)


def _byte(value, what):
    # Where the library counts only the low 8 bits, a larger value would alias a small one.
    return _integer(value, what, 0, 255)


def _axis(value):
    return _byte(value, "axis")


def _text(value, what):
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


def make_entry(code, name):
    """A CommandEntry from its Code (0..0xFFFF) and its name (up to five characters)."""
    code = _integer(code, "code", 0, 0xFFFF)
    data = _text(name, "name")
    if len(data) > 5:
        raise ValueError(f"name must have at most 5 characters, not {len(data)}")
    return CommandEntry(code, len(data), data)


def _decode(buffer):
    return buffer.value.decode("latin-1")


class Board:
    """The TX-390 board as one generation of the library ("c" newest, "b", "a" oldest) sees it.

    library_path is the library file or a directory holding it; without it the library is taken
    from the directory in TX390_LIBRARY_DIR, else found by the loader's search. The library's
    state is per process: two Board objects of one generation share it. Any thread may call
    (the library serialises the calls); cancel() also from a signal handler while a wait runs.

    Arguments are checked before anything reaches the library: integers must fit the range that
    the library reads (an axis, a stage type or a set-up byte 0..255, other values 32-bit
    signed), else ValueError; a call that the generation does not export raises
    UnsupportedError. `lib` holds the raw functions with their prototypes declared
    (board.lib.getQMC(108)) for what this class does not wrap.
    """

    def __init__(self, generation="c", library_path=None):
        self.lib, self.library_path = load_library(generation, library_path)
        self.generation = generation
        self._names = frozenset(exports(generation))

    def __repr__(self):
        return f"Board(generation={self.generation!r}, library_path={self.library_path!r})"

    def _function(self, name):
        if name not in self._names:
            raise UnsupportedError(f"axdrv_{self.generation} does not export {name}")
        return getattr(self.lib, name)

    # ---- board set-up ------------------------------------------------------------------------

    def set_base_address(self, port):
        """Moves the library to the board at another base port (528 at load)."""
        self.lib.Set_BaseAddress(_integer(port, "port", 0, 0xFFFF))

    def installed(self):
        """True when a board answers at the base address."""
        return bool(self.lib.Board_Installed() & 0xFF)

    def axis_count(self):
        """The axis count that the chip reports, 1 to 8."""
        return self.lib.Axis_Installed()

    def init(self, setup=9):
        """Initialises the board with the set-up byte; returns the status byte at the end.

        Raises BoardNotReadyError when the chip was not ready at the start."""
        status = self.lib.InitBoard(_byte(setup, "setup"))
        if status == -1:
            raise BoardNotReadyError("InitBoard: the chip was not ready")
        return status

    def init_axis(self, axis):
        """Loads the axis defaults."""
        self.lib.InitAxis(_axis(axis))

    def init_stage(self, axis, stage_type):
        """Loads the stage preset (1 to 5 or 15; any other type gives the axis defaults)."""
        self._function("InitStage")(_axis(axis), _byte(stage_type, "stage type"))

    def init_limits(self, axis1=False, axis2=False, axis3=False, axis4=False):
        """Limit configuration by flags: a true flag clears that axis's pair (switches that
        read 0 while not hit); all false keeps every pair set."""
        self.lib.Init_LS(*(1 if flag else 0 for flag in (axis1, axis2, axis3, axis4)))

    def autodetect_limits(self):
        """Adopts the present limit input levels as the limit configuration and returns it,
        or None (and writes nothing) when both inputs of some axis disagree."""
        configuration = self.lib.autodetect()
        return None if configuration == -1 else configuration

    # ---- status ------------------------------------------------------------------------------

    def board_status(self):
        """The board's status byte: bit 7 ready, bits 0 to 3 the reference inputs of axes 1-4."""
        name = "get_BoardStatus" if self.generation == "c" else "StatusBoard"
        return self._function(name)()

    def error_status(self):
        """The last error code (0 for none), or None where the generation keeps none (a)."""
        if self.generation == "a":
            return None
        return self._function("get_ErrorStatus")()

    def cancel(self):
        """Raises the cancel request (as Escape): it ends an edge search, every wait_stop and
        the waiting text commands. Safe from any thread while another is inside the library."""
        if sys.platform == "win32":
            set_cancel_event(self.generation)
        else:
            self.lib.axdrv_cancel()

    # ---- positions and state -----------------------------------------------------------------

    def position(self, axis):
        """The actual position of the axis."""
        return self.lib.get_pos(_axis(axis))

    def positions(self):
        """The actual positions of axes 1 to 4; the last two stay 0 unless more than two axes
        are installed."""
        values = (ctypes.c_int32 * 4)()
        self.lib.get_pos4(values)
        return list(values)

    def set_position(self, axis, position):
        """Redefines the actual position of the axis (no effect in axdrv_a)."""
        self.lib.set_pos(_axis(axis), _int32(position, "position"))

    def position_error(self, axis):
        """Commanded minus actual position, -32768 to 32767 in every generation (axdrv_a's own
        get_PosErr answers the 16-bit word unsigned)."""
        error = self.lib.get_PosErr(_axis(axis))
        return error - 0x10000 if self.generation == "a" and error >= 0x8000 else error

    def status(self, axis):
        """The axis status word, 0 to 65535."""
        return self.lib.get_stat(_axis(axis))

    def velocity(self, axis):
        """The measured velocity of the axis in counts per second."""
        return self._function("get_v")(_axis(axis))

    def reference(self, axis):
        """True while the axis's reference input is set."""
        return bool(self._function("get_RefSignal")(_axis(axis)))

    def moving(self, axis):
        """True while the axis is in motion, in every generation (axdrv_b's own `moving`
        answers the other way round)."""
        answer = bool(self.lib.moving(_axis(axis)) & 0xFF)
        return not answer if self.generation == "b" else answer

    # ---- moves -------------------------------------------------------------------------------

    def move_abs(self, axis, position):
        """Starts an absolute move of one axis, or of every installed axis with axis 0."""
        self.lib.MoveA(_axis(axis), _int32(position, "position"))

    def move_rel(self, axis, distance):
        """Starts a move by distance from the axis's target (axis 0: every installed axis)."""
        self.lib.MoveR(_axis(axis), _int32(distance, "distance"))

    def move_abs_multi(self, *positions):
        """Starts absolute moves of axes 1 and 2, or 1 to 3, together."""
        self._move_multi("MoveA", positions, "position")

    def move_rel_multi(self, *distances):
        """Starts relative moves of axes 1 and 2, or 1 to 3, together."""
        self._move_multi("MoveR", distances, "distance")

    def _move_multi(self, prefix, values, what):
        if len(values) not in (2, 3):
            raise TypeError(f"give 2 or 3 {what}s (axes 1, 2 and 3), not {len(values)}")
        suffix = "_12" if len(values) == 2 else "_123"
        getattr(self.lib, prefix + suffix)(*(_int32(v, what) for v in values))

    def vector_abs(self, axis1, axis2, position1, position2, velocity, acceleration=None):
        """Starts a straight-line move of two axes to the two positions at the path velocity
        (and, in axdrv_c only, the path acceleration; axdrv_a moves axes 1 and 2 only)."""
        self._vector("A", axis1, axis2, position1, position2, velocity, acceleration)

    def vector_rel(self, axis1, axis2, distance1, distance2, velocity, acceleration=None):
        """As vector_abs, by two distances from the axes' targets."""
        self._vector("R", axis1, axis2, distance1, distance2, velocity, acceleration)

    def _vector(self, kind, axis1, axis2, value1, value2, velocity, acceleration):
        axes = (_axis(axis1), _axis(axis2))
        values = (_int32(value1, "first value"), _int32(value2, "second value"))
        velocity = _int32(velocity, "velocity")
        name = f"axdrv_{self.generation}'s vector move"
        if self.generation == "c":
            if acceleration is None:
                raise TypeError(f"{name} needs an acceleration")
            getattr(self.lib, "Vector" + kind)(
                *axes, *values, velocity, _int32(acceleration, "acceleration")
            )
            return
        if acceleration is not None:
            raise TypeError(f"{name} takes no acceleration")
        if self.generation == "b":
            getattr(self.lib, "Vector" + kind)(*axes, *values, velocity)
            return
        if axes != (1, 2):
            raise ValueError(f"{name} runs axes 1 and 2 only, not {axes[0]} and {axes[1]}")
        getattr(self.lib, f"Vector{kind}_12")(velocity, *values)

    def wait_stop(self, axis=0):
        """Waits until the axis (0: every installed axis in turn) has stopped; a WaitResult.
        cancel() ends it in every generation, Escape only in axdrv_c."""
        raw = self.lib.WaitStop(_axis(axis))
        try:
            return _WAIT_RESULTS[self.generation][raw]
        except KeyError:
            raise TX390Error(
                f"WaitStop answered {raw}, which axdrv_{self.generation} never does"
            ) from None

    # ---- tuning and I/O ----------------------------------------------------------------------

    def set_velocity(self, axis, velocity):
        """Velocity in counts per second, as the text command SV takes it (axis 0: all)."""
        self._function("set_vel")(_axis(axis), _int32(velocity, "velocity"))

    def set_acceleration(self, axis, acceleration):
        """Acceleration in counts per second squared, as the text command SA takes it."""
        self._function("set_acc")(_axis(axis), _int32(acceleration, "acceleration"))

    def set_pid(self, axis, p, i, d):
        """The axis's proportional, integral and derivative gains, 16 bits each."""
        gains = (_integer(g, f"{n} gain", 0, 0xFFFF) for g, n in ((p, "p"), (i, "i"), (d, "d")))
        self._function("set_pid")(_axis(axis), *gains)

    def set_amplifier(self, mode):
        """Amplifier output mode (2 selects the one, any other value the other); True only when
        the library's report held an error."""
        return bool(self._function("set_Amplifier")(_byte(mode, "mode")) & 0xFF)

    def limits(self):
        """The limit word: axis n's positive input in bit 2(n-1), its negative one above it."""
        return self._function("get_Limit")()

    def limit(self, axis):
        """The two limit input levels of the axis: bit 0 positive, bit 1 negative."""
        return self._function("get_LimitAxis")(_axis(axis))

    def digital_in(self):
        """The digital input byte."""
        return self._function("get_DIN")() & 0xFF

    def digital_out(self, bits):
        """Sets output channels 1 to 6 (bits 0 to 5); the brake bits keep their state."""
        self._function("set_DOUT")(_integer(bits, "output bits", 0, 0x3F))

    def find_edge(self, axis, toward=True):
        """Searches the axis's reference edge: toward it (up while the reference input is clear,
        down while it is set), or away from it with toward=False. Returns the error status the
        search left: 0 found, 230 cancelled, 231 a limit was hit, 232 no axis."""
        self._function("AutoFindEdge")(_axis(axis), 1 if toward else 0)
        return self.error_status()

    # ---- command language --------------------------------------------------------------------

    def command(self, text):
        """Runs one text command ("1SV80000") and returns its report."""
        report = ctypes.create_string_buffer(REPORT_SIZE)
        self.lib.translate(_text(text, "command text"), report)
        return _decode(report)

    def execute(self, axis, code, name, value=0):
        """Runs one command table row, given by its Code and name ("TP:"), and returns the
        report. axis 0 runs it on every installed axis, 255 means no axis named."""
        entry = make_entry(code, name)
        report = ctypes.create_string_buffer(REPORT_SIZE)
        self.lib.execute(_axis(axis), entry, _int32(value, "value"), report)
        return _decode(report)
