"""Who owns the board at a base address. The library on the board's real ports holds a lock of
the base while it uses it (a flock of /run/lock/tx390-0x<base>.lock on Linux, the named mutex
Global\\tx390.board.0x<base> on Windows); a process that finds it held runs as a board that is
absent and says so on stderr. The library exports nothing to ask, so the package reads the lock
itself, without taking it."""

from __future__ import annotations

import ctypes
import os
import sys
from typing import Optional

__all__ = ["LOCK_DIR_VARIABLE", "board_name", "board_owner", "lock_path", "on_real_ports"]

LOCK_DIR_VARIABLE = "TX390_LOCK_DIR"
DEFAULT_LOCK_DIR = "/run/lock"

# Another process holds the lock, but its id cannot be told.
UNKNOWN_OWNER = 0


def board_name(base: int) -> str:
    return f"0x{base:x}"


def on_real_ports() -> bool:
    """Whether the library uses the hardware backend, the only one that takes the lock."""
    return os.environ.get("TX390_BUS", "") in ("", "hw")


def lock_path(base: int) -> str:
    directory = os.environ.get(LOCK_DIR_VARIABLE) or DEFAULT_LOCK_DIR
    return os.path.join(directory, f"tx390-{board_name(base)}.lock")


def _flock_holder(path: str) -> Optional[int]:
    """The process holding a flock of the file, from the kernel's table of locks (the id written
    in the file may be a dead owner's)."""
    try:
        info = os.stat(path)
    except OSError:
        return None
    device = f"{os.major(info.st_dev):02x}:{os.minor(info.st_dev):02x}:{info.st_ino}"
    try:
        with open("/proc/locks", encoding="ascii", errors="replace") as table:
            for line in table:
                # "1: FLOCK  ADVISORY  WRITE 4711 fe:00:1234 0 EOF"; a waiter has "->" after "1:".
                fields = line.split()
                if len(fields) >= 6 and fields[1] == "FLOCK" and fields[5] == device:
                    return int(fields[4])
    except (OSError, ValueError):
        return None
    return None


def _mutex_name(base: int) -> str:
    name = f"Global\\tx390.board.{board_name(base)}"
    scope = os.environ.get(LOCK_DIR_VARIABLE)
    return name + "@" + scope.replace("\\", "/") if scope else name


def _mutex_holder(base: int) -> Optional[int]:
    kernel32 = ctypes.WinDLL("kernel32")  # type: ignore[attr-defined]  # Windows only
    kernel32.OpenMutexW.restype = ctypes.c_void_p
    kernel32.OpenFileMappingW.restype = ctypes.c_void_p
    kernel32.MapViewOfFile.restype = ctypes.c_void_p
    kernel32.MapViewOfFile.argtypes = (ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                       ctypes.c_uint32, ctypes.c_size_t)
    kernel32.UnmapViewOfFile.argtypes = (ctypes.c_void_p,)
    kernel32.CloseHandle.argtypes = (ctypes.c_void_p,)
    synchronize, file_map_read = 0x00100000, 0x0004
    name = _mutex_name(base)
    mutex = kernel32.OpenMutexW(synchronize, False, name)
    if not mutex:
        return None
    kernel32.CloseHandle(mutex)  # at once: a handle kept would keep the lock after its owner
    owner = UNKNOWN_OWNER
    section = kernel32.OpenFileMappingW(file_map_read, False, name + ".owner")
    if section:
        view = kernel32.MapViewOfFile(section, file_map_read, 0, 0, 4)
        if view:
            owner = ctypes.c_uint32.from_address(view).value
            kernel32.UnmapViewOfFile(view)
        kernel32.CloseHandle(section)
    return owner


def board_owner(base: int) -> Optional[int]:
    """The id of another process that owns the board at base (UNKNOWN_OWNER, 0, when it cannot
    be told), or None when no other process does."""
    holder = _mutex_holder(base) if sys.platform == "win32" else _flock_holder(lock_path(base))
    return None if holder is None or holder == os.getpid() else holder
