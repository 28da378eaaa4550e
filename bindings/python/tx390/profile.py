"""The stage profile: one TOML file (schema = 1) naming the board and, per axis, its name, unit,
soft limits, maxima, chip settings and homing. The C++ library tx390_profile reads the same
files with the same checks and the same messages; examples/stage.toml is a commented stage.

    profile = tx390.profile.load_profile("stage.toml")   # ProfileError for a bad file
    x = profile.axis("x")
    x.to_counts(12.5)            # counts; LimitError outside the 32-bit positions
    x.check_target(150)          # LimitError: ... is above the soft limit max = 145 mm

ProfileError and LimitError are ValueErrors; a value of the wrong type raises TypeError.
"""

from __future__ import annotations

import datetime
import math
import os
import re
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Mapping, NoReturn, Optional, Sequence, Tuple, Union

from ._generations import GENERATIONS
from .errors import TX390Error

__all__ = [
    "PROFILE_SCHEMA",
    "CHIP_SETTINGS",
    "REGISTER_COMMANDS",
    "AxisProfile",
    "BoardProfile",
    "ChipSetting",
    "Homing",
    "LimitError",
    "Profile",
    "ProfileError",
    "load_profile",
    "parse_profile",
]

PROFILE_SCHEMA = 1
_MAX_AXES = 4
_PRESETS = (1, 2, 3, 4, 5, 15)
_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1
# One unit of SA is 2500 counts/s^2: the chip counts 2500 ticks a second.
_COUNTS_PER_S2_PER_CHIP_UNIT = 2500
_NAME = re.compile(r"[A-Za-z][A-Za-z0-9_-]*\Z")

# A conversion of a unit value to the chip's: the value, or why it cannot be sent.
_Converter = Callable[[float, float, str], Tuple[int, Optional[str]]]


class ProfileError(TX390Error, ValueError):
    """A profile that cannot be read. `source` is the file (or what the text came from),
    `problem` what is wrong, in the same words as the C++ library's."""

    def __init__(self, source: str, problem: str) -> None:
        super().__init__(f"{source}: {problem}")
        self.source = source
        self.problem = problem


class LimitError(TX390Error, ValueError):
    """A value that the profile's limits refuse. `limit` names the limit as the profile spells
    it ("limits.min", "limits.max", "max_velocity", "max_acceleration", "unit", "name"), "0"
    for a rate that is not above 0, "counts" for a value no 32-bit count holds."""

    def __init__(self, message: str, limit: str) -> None:
        super().__init__(message)
        self.limit = limit


@dataclass(frozen=True)
class ChipSetting:
    """A chip setting of an axis that a profile may hold: its key, the text command that sets
    it and the one that reads it back ("" when the chip cannot)."""

    key: str
    set: str
    read: str
    signed: bool = False


CHIP_SETTINGS: Tuple[ChipSetting, ...] = (
    ChipSetting("velocity", "SV", "TY"),
    ChipSetting("acceleration", "SA", "TL"),
    ChipSetting("amplifier", "SOH, SOP", ""),
    ChipSetting("limit_switches", "LE, LD", ""),
    ChipSetting("gains.p", "DP", "GP"),
    ChipSetting("gains.i", "DI", "GI"),
    ChipSetting("gains.d", "DD", "GD"),
    ChipSetting("registers.DF", "DF", "GF"),
    ChipSetting("registers.DL", "DL", "GL"),
    ChipSetting("registers.SPE", "SPE", "GPE"),
    ChipSetting("registers.SIM", "SIM", "GIM"),
    ChipSetting("registers.SMA", "SMA", "GMA"),
    ChipSetting("registers.SMO", "SMO", "GOM"),
    ChipSetting("registers.RTI", "RTI", ""),
    ChipSetting("registers.SB", "SB", "GB", signed=True),
)
REGISTER_COMMANDS: Tuple[str, ...] = ("DF", "DL", "SPE", "SIM", "SMA", "SMO", "RTI", "SB")


# ---- numbers as the messages write them -------------------------------------------------------


def _number(value: float) -> str:
    """A whole number as digits, any other as Python's repr (the C++ library writes the same)."""
    if math.isfinite(value) and float(value).is_integer() and abs(value) < 1e16:
        return str(int(value))
    return repr(float(value))


def _quantity(value: float, unit: str) -> str:
    return f"{_number(value)} {unit}"


def _round_half_away(value: float) -> float:
    return math.copysign(math.floor(abs(value) + 0.5), value)


def _position_counts(position: float, counts_per_unit: float, unit: str) -> Tuple[int, Optional[str]]:
    counts = _round_half_away(position * counts_per_unit)
    if not _INT32_MIN <= counts <= _INT32_MAX:
        return 0, (
            f"{_quantity(position, unit)} is {_number(position * counts_per_unit)} counts, "
            "beyond the 32-bit positions (-2147483648 to 2147483647)"
        )
    return int(counts), None


def _positive_rate(stated: str, chip: float, chip_unit: str) -> Tuple[int, Optional[str]]:
    """A rate the chip takes as a positive 32-bit number: at least 1 after rounding."""
    rounded = _round_half_away(chip)
    converted = f"{stated} is {_number(chip)} {chip_unit}"
    if rounded > _INT32_MAX:
        return 0, f"{converted}, more than the chip takes (2147483647 {chip_unit})"
    if rounded < 1:
        return 0, f"{converted}, which rounds to 0"
    return int(rounded), None


def _velocity_counts(velocity: float, counts_per_unit: float, unit: str) -> Tuple[int, Optional[str]]:
    return _positive_rate(_quantity(velocity, f"{unit}/s"), velocity * counts_per_unit, "counts/s")


def _acceleration_chip(
    acceleration: float, counts_per_unit: float, unit: str
) -> Tuple[int, Optional[str]]:
    return _positive_rate(
        _quantity(acceleration, f"{unit}/s^2"),
        acceleration * counts_per_unit / _COUNTS_PER_S2_PER_CHIP_UNIT,
        "units of 2500 counts/s^2",
    )


def _whole(value: object, what: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{what} must be an integer, not {type(value).__name__}")
    return value


def _finite(value: object, what: str) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    return float(value)


# ---- the profile ------------------------------------------------------------------------------


@dataclass(frozen=True)
class Homing:
    """The edge search in `direction` ("positive": FEP, "negative": FEN), then a move to
    `offset` (in the unit) from the edge."""

    direction: str
    offset: float = 0.0


@dataclass(frozen=True)
class AxisProfile:
    """One axis of the stage, with the conversions and checks of its unit and limits."""

    number: int
    name: str
    unit: str
    counts_per_unit: float
    limits: Tuple[float, float]
    max_velocity: float
    max_acceleration: float
    velocity: Optional[float] = None
    acceleration: Optional[float] = None
    preset: Optional[int] = None
    amplifier: Optional[str] = None
    limit_switches: Optional[bool] = None
    gains: Mapping[str, int] = field(default_factory=dict)
    registers: Mapping[str, int] = field(default_factory=dict)
    homing: Optional[Homing] = None

    @property
    def label(self) -> str:
        """How the messages name the axis: "x (1)"."""
        return f"{self.name} ({self.number})"

    def to_counts(self, position: float) -> int:
        """The position (in the unit) in counts, rounded to the nearest; LimitError when no
        32-bit count holds it."""
        position = _finite(position, "position")
        if not math.isfinite(position):
            raise LimitError(
                f"axis {self.label}: position {_quantity(position, self.unit)} is not a finite number",
                "counts",
            )
        counts, problem = _position_counts(position, self.counts_per_unit, self.unit)
        if problem:
            raise LimitError(f"axis {self.label}: position {problem}", "counts")
        return counts

    def to_units(self, counts: int) -> float:
        """A count as a position in the unit."""
        return counts / self.counts_per_unit

    def velocity_to_counts(self, velocity: float) -> int:
        """A velocity in unit/s as counts/s (SV); LimitError when not above 0 or above the
        maximum."""
        return self._chip_rate("velocity", velocity, self.max_velocity, "max_velocity",
                               f"{self.unit}/s", _velocity_counts)

    def acceleration_to_chip(self, acceleration: float) -> int:
        """An acceleration in unit/s^2 as SA's value (units of 2500 counts/s^2)."""
        return self._chip_rate("acceleration", acceleration, self.max_acceleration,
                               "max_acceleration", f"{self.unit}/s^2", _acceleration_chip)

    def _chip_rate(self, what: str, value: float, maximum: float, maximum_key: str,
                   rate_unit: str, convert: _Converter) -> int:
        value = _finite(value, what)
        prefix = f"axis {self.label}: {what} "
        self._check_rate(prefix + _quantity(value, rate_unit), value, maximum, maximum_key,
                         rate_unit)
        chip, problem = convert(value, self.counts_per_unit, self.unit)
        if problem:
            raise LimitError(prefix + problem, "0")
        return chip

    @staticmethod
    def _check_rate(stated: str, value: float, maximum: float, maximum_key: str,
                    rate_unit: str) -> None:
        if not value > 0:
            raise LimitError(f"{stated} is not above 0", "0")
        if value > maximum:
            raise LimitError(
                f"{stated} is above the maximum {maximum_key} = {_quantity(maximum, rate_unit)}",
                maximum_key,
            )

    def check_target(self, target: float) -> None:
        """LimitError when the target (in the unit) lies outside the soft limits."""
        target = _finite(target, "target")
        stated = f"axis {self.label}: target {_quantity(target, self.unit)}"
        if not math.isfinite(target):
            raise LimitError(f"{stated} is not a finite number", "counts")
        self._check_soft_limits(stated, target)

    def check_target_counts(self, target: int) -> None:
        """The same for a target in counts."""
        target = _whole(target, "target")
        stated = (
            f"axis {self.label}: target {target} counts ({_quantity(self.to_units(target), self.unit)})"
        )
        self._check_soft_limits(stated, float(target), self.counts_per_unit)

    def _check_soft_limits(self, stated: str, value: float, scale: float = 1.0) -> None:
        low, high = self.limits
        if value < low * scale:
            raise LimitError(
                f"{stated} is below the soft limit min = {_quantity(low, self.unit)}", "limits.min"
            )
        if value > high * scale:
            raise LimitError(
                f"{stated} is above the soft limit max = {_quantity(high, self.unit)}", "limits.max"
            )

    def check_velocity_counts(self, velocity: int) -> None:
        """LimitError for a velocity in counts/s whose magnitude (the chip drops the sign) is
        above the maximum."""
        velocity = _whole(velocity, "velocity")
        rate_unit = f"{self.unit}/s"
        if abs(float(velocity)) > self.max_velocity * self.counts_per_unit:
            raise LimitError(
                f"axis {self.label}: velocity {velocity} counts/s "
                f"({_quantity(self.to_units(velocity), rate_unit)}) is above the maximum "
                f"max_velocity = {_quantity(self.max_velocity, rate_unit)}",
                "max_velocity",
            )

    def check_unit(self, unit: str) -> None:
        """LimitError when `unit` is not the axis's: a value in another unit must not be taken
        as one in this."""
        if unit != self.unit:
            raise LimitError(f"axis {self.label} moves in {self.unit}, not in {unit}", "unit")


@dataclass(frozen=True)
class BoardProfile:
    """The board: the library generation ("c", "b", "a"), the bus as TX390_BUS names it ("hw",
    "sim", "none") and the base port."""

    generation: str = next(iter(GENERATIONS))
    bus: str = "hw"
    base: int = 528


@dataclass(frozen=True)
class Profile:
    """A whole, checked stage profile."""

    board: BoardProfile
    axes: Tuple[AxisProfile, ...]
    schema: int = PROFILE_SCHEMA

    def find(self, axis: Union[str, int]) -> Optional[AxisProfile]:
        """The axis of that name or board number, or None."""
        for candidate in self.axes:
            if axis in (candidate.name, candidate.number) and not isinstance(axis, bool):
                return candidate
        return None

    def axis(self, name: str) -> AxisProfile:
        """The axis of that name; LimitError naming the axes there are."""
        found = self.find(name) if isinstance(name, str) else None
        if found is None:
            names = ", ".join(a.name for a in self.axes)
            raise LimitError(f'no axis "{name}" in the profile (its axes: {names})', "name")
        return found


# ---- reading ----------------------------------------------------------------------------------

_TYPE_NAMES: Sequence[Tuple[type, str]] = (
    (bool, "a boolean"),
    (int, "an integer"),
    (float, "a float"),
    (str, "a string"),
    (datetime.datetime, "a date-time"),
    (datetime.date, "a date"),
    (datetime.time, "a time"),
    (list, "an array"),
    (dict, "a table"),
)

_MISSING = object()


def _type_name(value: object) -> str:
    for kind, name in _TYPE_NAMES:
        if isinstance(value, kind):
            return name
    return "nothing"


def _listed(items: Sequence[str]) -> str:
    """The items joined as a sentence lists them: "x", "x or y", "x, y or z"."""
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " or " + items[-1]


def _choice_list(choices: Sequence[str]) -> str:
    return _listed([f'"{choice}"' for choice in choices])


class _TableReader:
    """The values of one TOML table as the schema wants them, with the C++ reader's messages:
    "<where><path><key>: <problem>"."""

    def __init__(self, table: Mapping[str, object], source: str, where: str, path: str) -> None:
        self.table = table
        self.source = source
        self.where = where
        self.path = path

    def at(self, where: str) -> "_TableReader":
        return _TableReader(self.table, self.source, where, self.path)

    def fail(self, key: str, problem: str) -> NoReturn:
        raise ProfileError(self.source, f"{self.where}{self.path}{key}: {problem}")

    def fail_table(self, problem: str) -> NoReturn:
        raise ProfileError(self.source, f"{self.where}{self.path[:-1]}: {problem}")

    def reject_unknown(self, known: Sequence[str], hint: str = "") -> None:
        unknown = sorted(k for k in self.table if k not in known)
        if unknown:
            self.fail(unknown[0], "unknown key" + (f" ({hint})" if hint else ""))

    def _get(self, key: str, required: bool, hint: str = "") -> object:
        value = self.table.get(key, _MISSING)
        if value is _MISSING and required:
            self.fail(key, f"missing ({hint})" if hint else "missing")
        return value

    def _wrong_type(self, key: str, wanted: str, value: object) -> NoReturn:
        self.fail(key, f"must be {wanted}, not {_type_name(value)}")

    def integer(self, key: str, low: int, high: int, required: bool = False) -> Optional[int]:
        value = self._get(key, required)
        if value is _MISSING:
            return None
        if isinstance(value, bool) or not isinstance(value, int):
            self._wrong_type(key, "an integer", value)
        if not low <= value <= high:
            self.fail(key, f"must be in {low}..{high}, not {value}")
        return value

    def number(self, key: str, required: bool = False) -> Optional[float]:
        value = self._get(key, required)
        if value is _MISSING:
            return None
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            self._wrong_type(key, "a number", value)
        number = float(value)
        if not math.isfinite(number):
            self.fail(key, f"must be a finite number, not {_number(number)}")
        return number

    def string(self, key: str, required: bool = False) -> Optional[str]:
        value = self._get(key, required)
        if value is _MISSING:
            return None
        if not isinstance(value, str):
            self._wrong_type(key, "a string", value)
        return value

    def choice(self, key: str, choices: Sequence[str], required: bool = False) -> Optional[str]:
        value = self.string(key, required)
        if value is not None and value not in choices:
            self.fail(key, f'must be {_choice_list(choices)}, not "{value}"')
        return value

    def boolean(self, key: str) -> Optional[bool]:
        value = self._get(key, False)
        if value is _MISSING:
            return None
        if not isinstance(value, bool):
            self._wrong_type(key, "a boolean", value)
        return value

    def subtable(self, key: str, required: bool = False, hint: str = "") -> Optional["_TableReader"]:
        value = self._get(key, required, hint)
        if value is _MISSING:
            return None
        if not isinstance(value, dict):
            self._wrong_type(key, "a table", value)
        return _TableReader(value, self.source, self.where, f"{self.path}{key}.")


def _read_board(top: _TableReader) -> BoardProfile:
    board = top.subtable("board", required=True)
    assert board is not None
    board.reject_unknown(("generation", "bus", "base"))
    generation = board.choice("generation", tuple(GENERATIONS), required=True)
    assert generation is not None
    bus = board.choice("bus", ("hw", "sim", "none")) or "hw"
    base = board.integer("base", 0, 0xFFFF)
    return BoardProfile(generation, bus, 528 if base is None else base)


def _require_convertible(table: _TableReader, key: str, problem: Optional[str]) -> None:
    if problem:
        table.fail(key, problem)


def _read_limits(axis: _TableReader, unit: str, counts_per_unit: float) -> Tuple[float, float]:
    limits = axis.subtable("limits", True, f"the soft limits min and max, in {unit}")
    assert limits is not None
    limits.reject_unknown(("min", "max"))
    low = limits.number("min", required=True)
    high = limits.number("max", required=True)
    assert low is not None and high is not None
    for key, value in (("min", low), ("max", high)):
        _require_convertible(limits, key, _position_counts(value, counts_per_unit, unit)[1])
    if not low < high:
        limits.fail_table(f"min = {_quantity(low, unit)} must be below max = {_quantity(high, unit)}")
    return low, high


def _above_zero(axis: _TableReader, key: str, value: float) -> None:
    if not value > 0:
        axis.fail(key, f"must be above 0, not {_number(value)}")


def _read_preset(axis: _TableReader, generation: str) -> Optional[int]:
    preset = axis.integer("preset", _INT32_MIN, _INT32_MAX)
    if preset is None:
        return None
    if preset not in _PRESETS:
        axis.fail("preset", f"must be 1, 2, 3, 4, 5 or 15, not {preset}")
    if not GENERATIONS[generation].has_stage_presets:
        having = [f"axdrv_{g.letter}'s" for g in GENERATIONS.values() if g.has_stage_presets]
        axis.fail("preset", f"InitStage is {_listed(having)} only; the board is axdrv_{generation}")
    return preset


def _read_gains(axis: _TableReader) -> Dict[str, int]:
    table = axis.subtable("gains")
    if table is None:
        return {}
    table.reject_unknown(("p", "i", "d"))
    gains = {key: table.integer(key, 0, 0xFFFF) for key in ("p", "i", "d")}
    return {key: value for key, value in gains.items() if value is not None}


def _read_registers(axis: _TableReader) -> Dict[str, int]:
    table = axis.subtable("registers")
    if table is None:
        return {}
    table.reject_unknown(REGISTER_COMMANDS, "known: " + ", ".join(REGISTER_COMMANDS))
    registers: Dict[str, int] = {}
    for setting in CHIP_SETTINGS:
        if not setting.key.startswith("registers."):
            continue
        command = setting.key[len("registers."):]
        low, high = (_INT32_MIN, _INT32_MAX) if setting.signed else (0, 0xFFFF)
        value = table.integer(command, low, high)
        if value is not None:
            registers[command] = value
    return registers


def _read_homing(axis: _TableReader) -> Optional[Homing]:
    table = axis.subtable("homing")
    if table is None:
        return None
    table.reject_unknown(("direction", "offset"))
    direction = table.choice("direction", ("positive", "negative"), required=True)
    assert direction is not None
    offset = table.number("offset")
    return Homing(direction, 0.0 if offset is None else offset)


def _read_name(axis: _TableReader, earlier: Sequence[AxisProfile]) -> str:
    name = axis.string("name", required=True)
    assert name is not None
    if not _NAME.match(name):
        axis.fail("name", f'"{name}" is not a name (a letter, then letters, digits, "_" or "-")')
    for other in earlier:
        if other.name == name:
            axis.fail("name", f'"{name}" is also the name of axis {other.number}')
    return name


def _read_unit(axis: _TableReader) -> str:
    unit = axis.string("unit", required=True)
    assert unit is not None
    if not unit:
        axis.fail("unit", "must not be empty")
    if any(ord(c) <= 0x20 or ord(c) == 0x7F for c in unit):
        axis.fail("unit", f'"{unit}" must be one word, without blanks')
    return unit


_AXIS_KEYS = (
    "number", "name", "unit", "counts_per_unit", "limits", "max_velocity", "max_acceleration",
    "velocity", "acceleration", "preset", "amplifier", "limit_switches", "gains", "registers",
    "homing",
)


def _read_setting(
    axis: _TableReader, key: str, maximum_key: str, maximum: float, rate_unit: str,
    problem_of: _Converter, counts_per_unit: float, unit: str,
) -> Optional[float]:
    value = axis.number(key)
    if value is None:
        return None
    _above_zero(axis, key, value)
    if value > maximum:
        axis.fail(key, f"{_quantity(value, rate_unit)} is above {maximum_key} = "
                       f"{_quantity(maximum, rate_unit)}")
    _require_convertible(axis, key, problem_of(value, counts_per_unit, unit)[1])
    return value


def _read_maximum(
    axis: _TableReader, key: str, problem_of: _Converter, counts_per_unit: float, unit: str
) -> float:
    value = axis.number(key, required=True)
    assert value is not None
    _above_zero(axis, key, value)
    _require_convertible(axis, key, problem_of(value, counts_per_unit, unit)[1])
    return value


def _read_axis(entry: _TableReader, earlier: Sequence[AxisProfile], generation: str) -> AxisProfile:
    number = entry.integer("number", 1, _MAX_AXES, required=True)
    assert number is not None
    if any(other.number == number for other in earlier):
        entry.fail("number", f"{number} is taken by an earlier [[axis]] table")
    axis = entry.at(f"axis {number}: ")
    axis.reject_unknown(_AXIS_KEYS)
    name = _read_name(axis, earlier)
    unit = _read_unit(axis)
    counts_per_unit = axis.number("counts_per_unit", required=True)
    assert counts_per_unit is not None
    _above_zero(axis, "counts_per_unit", counts_per_unit)
    limits = _read_limits(axis, unit, counts_per_unit)
    max_velocity = _read_maximum(axis, "max_velocity", _velocity_counts, counts_per_unit, unit)
    max_acceleration = _read_maximum(
        axis, "max_acceleration", _acceleration_chip, counts_per_unit, unit
    )
    velocity = _read_setting(axis, "velocity", "max_velocity", max_velocity, f"{unit}/s",
                             _velocity_counts, counts_per_unit, unit)
    acceleration = _read_setting(axis, "acceleration", "max_acceleration", max_acceleration,
                                 f"{unit}/s^2", _acceleration_chip, counts_per_unit, unit)
    return AxisProfile(
        number=number,
        name=name,
        unit=unit,
        counts_per_unit=counts_per_unit,
        limits=limits,
        max_velocity=max_velocity,
        max_acceleration=max_acceleration,
        velocity=velocity,
        acceleration=acceleration,
        preset=_read_preset(axis, generation),
        amplifier=axis.choice("amplifier", ("SOH", "SOP")),
        limit_switches=axis.boolean("limit_switches"),
        gains=_read_gains(axis),
        registers=_read_registers(axis),
        homing=_read_homing(axis),
    )


def _read_axes(top: _TableReader, generation: str) -> Tuple[AxisProfile, ...]:
    value = top.table.get("axis", _MISSING)
    if value is _MISSING:
        top.fail("axis", "missing (one [[axis]] table per axis)")
    if isinstance(value, list) and not 1 <= len(value) <= _MAX_AXES:
        top.fail("axis", f"must hold 1 to 4 axes, not {len(value)}")
    if not isinstance(value, list) or not all(isinstance(entry, dict) for entry in value):
        top.fail("axis", f"must be an array of tables ([[axis]]), not {_type_name(value)}")
    axes: List[AxisProfile] = []
    for index, entry in enumerate(value, start=1):
        reader = _TableReader(entry, top.source, f"axis table {index}: ", "")
        axes.append(_read_axis(reader, axes, generation))
    return tuple(axes)


def _read_profile(document: Mapping[str, object], source: str) -> Profile:
    top = _TableReader(document, source, "", "")
    top.reject_unknown(("schema", "board", "axis"))
    if "schema" not in document:
        top.fail("schema", "missing (this reader reads schema = 1)")
    schema = top.integer("schema", -(2**63), 2**63 - 1)
    if schema != PROFILE_SCHEMA:
        top.fail("schema", f"{schema} is not known to this reader (it reads schema = 1)")
    board = _read_board(top)
    return Profile(board=board, axes=_read_axes(top, board.generation))


def parse_profile(text: str, source: str = "profile") -> Profile:
    """Reads and checks a profile from its TOML text; ProfileError for any fault."""
    try:
        import tomllib  # the standard library's from Python 3.11 on
    except ImportError:  # pragma: no cover - Debian's python3 is 3.11
        raise ProfileError(source, "reading a profile needs Python 3.11 or later (tomllib)") from None
    try:
        document = tomllib.loads(text)
    except tomllib.TOMLDecodeError as error:
        raise ProfileError(source, f"not valid TOML: {error}") from None
    return _read_profile(document, source)


def load_profile(path: "Union[str, os.PathLike[str]]") -> Profile:
    """Reads and checks a profile file; ProfileError (its source the path) for a file that
    cannot be read or is not a valid profile."""
    source = os.fspath(path)
    try:
        with open(source, "rb") as file:
            data = file.read()
    except OSError as error:
        raise ProfileError(source, f"cannot read the file: {error.strerror}") from None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise ProfileError(source, f"not valid TOML: {error}") from None
    return parse_profile(text, source)
