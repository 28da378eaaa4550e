"""The C interface of the library generations, as ctypes sees it.

This is the one place that lists what each generation exports and how each function is called;
the loader declares exactly these prototypes and nothing else.
"""

from __future__ import annotations

import ctypes
import sys
from typing import Dict, Optional, Tuple

from ._generations import GENERATIONS as _FACTS
from ._version import ABI_MAJOR

__all__ = [
    "CommandEntry",
    "GENERATIONS",
    "Prototype",
    "cancel_event_name",
    "exports",
    "library_file_name",
    "library_file_names",
    "library_loader_name",
]

# Every generation's letter, newest first, as the traits list them.
GENERATIONS: Tuple[str, ...] = tuple(_FACTS)

_I32 = ctypes.c_int32
_ALL = "".join(GENERATIONS)

# (result type or None, argument types) of one export, as ctypes declares it.
Prototype = Tuple[Optional[type], Tuple[type, ...]]


class CommandEntry(ctypes.Structure):
    """One 8-byte command table row: Code (class byte high, opcode low), then a length-prefixed
    name of up to five characters that is not zero-terminated."""

    _pack_ = 1
    _layout_ = "ms"  # keeps newer Pythons from warning about _pack_; older ones ignore it
    _fields_ = [
        ("Code", ctypes.c_uint16),
        ("NameLength", ctypes.c_uint8),
        ("Name", ctypes.c_char * 5),
    ]


assert ctypes.sizeof(CommandEntry) == 8, "CommandEntry must be the library's 8-byte record"

# name, generations that export it, result type, argument types.
# Every argument is a 32-bit slot; the record of `execute` fills two of them.
_Row = Tuple[str, str, Optional[type], Tuple[type, ...]]
_ROWS: Tuple[_Row, ...] = (
    ("get_BoardStatus", "c", _I32, ()),
    ("StatusBoard", "ba", _I32, ()),
    ("get_ErrorStatus", "cb", _I32, ()),
    ("setQMC", _ALL, None, (_I32, _I32)),
    ("getQMC", _ALL, _I32, (_I32,)),
    ("axis_select", _ALL, None, (_I32,)),
    ("Set_BaseAddress", _ALL, None, (_I32,)),
    ("Axis_Installed", _ALL, _I32, ()),
    ("Board_Installed", _ALL, _I32, ()),
    ("InitBoard", _ALL, _I32, (_I32,)),
    ("InitAxis", _ALL, None, (_I32,)),
    ("Init_LS", _ALL, None, (_I32, _I32, _I32, _I32)),
    ("autodetect", _ALL, _I32, ()),
    ("InitStage", "c", None, (_I32, _I32)),
    ("execute", _ALL, None, (_I32, CommandEntry, _I32, ctypes.c_char_p)),
    ("translate", _ALL, None, (ctypes.c_char_p, ctypes.c_char_p)),
    ("get_pos", _ALL, _I32, (_I32,)),
    ("set_pos", _ALL, None, (_I32, _I32)),
    ("get_PosErr", _ALL, _I32, (_I32,)),
    ("get_stat", _ALL, _I32, (_I32,)),
    ("get_pos4", _ALL, None, (ctypes.POINTER(_I32),)),
    ("get_v", "cb", _I32, (_I32,)),
    ("get_RefSignal", "cb", _I32, (_I32,)),
    ("MoveA", _ALL, None, (_I32, _I32)),
    ("MoveR", _ALL, None, (_I32, _I32)),
    ("MoveA_12", _ALL, None, (_I32, _I32)),
    ("MoveA_123", _ALL, None, (_I32, _I32, _I32)),
    ("MoveR_12", _ALL, None, (_I32, _I32)),
    ("MoveR_123", _ALL, None, (_I32, _I32, _I32)),
    # axis1, axis2, position1, position2, velocity, acceleration
    ("VectorA", "c", None, (_I32,) * 6),
    ("VectorR", "c", None, (_I32,) * 6),
    # the 400 generation shares out the velocity only
    ("VectorA", "b", None, (_I32,) * 5),
    ("VectorR", "b", None, (_I32,) * 5),
    # velocity, position1, position2 of axes 1 and 2
    ("VectorA_12", "a", None, (_I32,) * 3),
    ("VectorR_12", "a", None, (_I32,) * 3),
    ("moving", _ALL, _I32, (_I32,)),
    ("WaitStop", _ALL, _I32, (_I32,)),
    ("AutoFindEdge", "cb", None, (_I32, _I32)),
    ("set_pid", "c", None, (_I32, _I32, _I32, _I32)),
    ("set_vel", "c", None, (_I32, _I32)),
    ("set_acc", "c", None, (_I32, _I32)),
    ("set_Amplifier", "c", _I32, (_I32,)),
    ("get_Limit", "c", _I32, ()),
    ("get_LimitAxis", "c", _I32, (_I32,)),
    ("get_DIN", "c", _I32, ()),
    ("set_DOUT", "c", None, (_I32,)),
)

# The Linux builds add the cancel request that stands in for the Escape key; the DLLs export
# exactly their fixed tables and take the request through a named event instead.
_LINUX_ROWS: Tuple[_Row, ...] = (("axdrv_cancel", _ALL, None, ()),)


def _on_windows(platform: Optional[str]) -> bool:
    return (sys.platform if platform is None else platform) == "win32"


def _rows(platform: Optional[str]) -> Tuple[_Row, ...]:
    return _ROWS if _on_windows(platform) else _ROWS + _LINUX_ROWS


def _check_generation(generation: str) -> None:
    if generation not in GENERATIONS:
        raise ValueError(
            f"unknown generation {generation!r}: choose one of {', '.join(GENERATIONS)}"
        )


def exports(generation: str, platform: Optional[str] = None) -> Dict[str, Prototype]:
    """{name: (result type, argument types)} of every function the generation exports on the
    platform (a sys.platform value; this one by default)."""
    _check_generation(generation)
    rows = _rows(platform)
    return {name: (result, args) for name, gens, result, args in rows if generation in gens}


def library_file_names(generation: str, platform: Optional[str] = None) -> Tuple[str, ...]:
    """The file names to load, in the order they are tried: on Linux the name with the ABI
    major version first (libaxdrv_c.so.1, what the runtime package installs), then the bare
    one (libaxdrv_c.so, a build tree or a development package); on Windows axdrv_c.dll."""
    _check_generation(generation)
    if _on_windows(platform):
        return (f"axdrv_{generation}.dll",)
    return (f"libaxdrv_{generation}.so.{ABI_MAJOR}", f"libaxdrv_{generation}.so")


def library_file_name(generation: str, platform: Optional[str] = None) -> str:
    """The file name tried first (see library_file_names)."""
    return library_file_names(generation, platform)[0]


def library_loader_name(
    platform: Optional[str] = None, pointer_bytes: Optional[int] = None
) -> str:
    """The ctypes class that calls the library's convention: "WinDLL" (stdcall) for the 32-bit
    DLLs, "CDLL" everywhere else (64-bit Windows and Linux have one convention each)."""
    if pointer_bytes is None:
        pointer_bytes = ctypes.sizeof(ctypes.c_void_p)
    return "WinDLL" if _on_windows(platform) and pointer_bytes == 4 else "CDLL"


def cancel_event_name(generation: str, process_id: int) -> str:
    """The named event through which a Windows DLL takes the cancel request."""
    return f"Local\\axdrv_{generation}.cancel.{process_id}"
