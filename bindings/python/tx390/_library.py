"""Finding and loading one generation of the library, with every prototype declared."""

from __future__ import annotations

import ctypes
import os
import stat
import sys
from typing import Dict, List, Optional, Tuple, Union

from ._abi import GENERATIONS, cancel_event_name, exports, library_file_names, library_loader_name
from .errors import LibraryError

__all__ = ["LIBRARY_DIR_VARIABLE", "PathLike", "library_candidates", "load_library"]

LIBRARY_DIR_VARIABLE = "TX390_LIBRARY_DIR"

PathLike = Union[str, "os.PathLike[str]"]

# One handle per file: the library's state is per process anyway, and this keeps the prototypes
# declared once.
_loaded: Dict[Tuple[str, str], ctypes.CDLL] = {}


def _variable_directory() -> Optional[str]:
    """TX390_LIBRARY_DIR, which must be absolute: a relative one would name another directory
    in each current directory the program runs in."""
    directory = os.environ.get(LIBRARY_DIR_VARIABLE)
    if not directory:
        return None
    if not os.path.isabs(directory):
        raise LibraryError(
            f"{LIBRARY_DIR_VARIABLE} must be an absolute path, not {directory!r} "
            "(a relative one would depend on the current directory)"
        )
    return directory


def library_candidates(generation: str, library_path: Optional[PathLike] = None) -> List[str]:
    """The paths handed to the loader, in the order they are tried: library_path itself when it
    is a file; the generation's file names (library_file_names) in library_path when it is a
    directory, else in the directory named by TX390_LIBRARY_DIR (which must be absolute: else
    LibraryError), else the bare names for the loader's own search."""
    names = library_file_names(generation)
    if library_path is not None:
        path = os.fspath(library_path)
        if not os.path.isdir(path):
            return [path]
        return [os.path.join(path, name) for name in names]
    directory = _variable_directory()
    if directory:
        return [os.path.join(directory, name) for name in names]
    return list(names)


def _key(generation: str, path: str) -> Tuple[str, str]:
    return generation, os.path.abspath(path) if os.sep in path else path


def _open(path: str) -> ctypes.CDLL:
    loader: type = getattr(ctypes, library_loader_name())
    library: ctypes.CDLL = loader(path)
    return library


# ---- whose files may be loaded ----------------------------------------------------------------
#
# Loading a library runs its constructors, so a file or directory that another user can change
# is refused before anything is loaded, by the rule ssh applies to its own files: the library
# file, the directory holding it and each directory above must belong to the caller or to root
# and be writable by nobody else. Above the library's own directory a sticky directory such as
# /tmp is accepted: there nobody can rename or remove what belongs to another. Windows keeps
# its permissions in access lists, which this does not read.

_CHECKS_OWNERS = os.name == "posix"
_GROUP_OR_OTHERS_WRITE = stat.S_IWGRP | stat.S_IWOTH


def _others_can_change(info: os.stat_result, sticky_allowed: bool) -> Optional[str]:
    """Why another user could change the file or directory of info, or None."""
    user = os.geteuid()
    if info.st_uid not in (0, user):
        return f"is owned by user {info.st_uid}, neither by you ({user}) nor by root"
    if info.st_mode & _GROUP_OR_OTHERS_WRITE:
        if sticky_allowed and stat.S_ISDIR(info.st_mode) and info.st_mode & stat.S_ISVTX:
            return None
        writers = {stat.S_IWGRP: "its group", stat.S_IWOTH: "others"}
        who = " and ".join(w for bit, w in writers.items() if info.st_mode & bit)
        return f"is writable by {who} (mode {stat.S_IMODE(info.st_mode):04o})"
    return None


def _require_safe_directory(directory: str, source: str) -> None:
    real = os.path.realpath(directory)
    node, sticky_allowed = real, False
    while True:
        fault = _others_can_change(os.stat(node), sticky_allowed)
        if fault:
            raise LibraryError(
                f"refusing to load a library from {directory!r} ({source}): {node!r} {fault}, "
                "so another user could put their code in its place"
            )
        parent = os.path.dirname(node)
        if parent == node:
            return
        node, sticky_allowed = parent, True


def _require_safe_file(path: str, source: str) -> None:
    """Raises LibraryError when another user could change the library file at path (its
    target, for a symbolic link) or put another in its place."""
    if not _CHECKS_OWNERS or not os.path.exists(path):
        return  # a missing file is the loader's to report
    try:
        _require_safe_path(path, source)
    except LibraryError:
        raise
    except OSError as error:
        raise LibraryError(
            f"refusing to load {path!r} ({source}): cannot check who may change it: {error}"
        ) from error


def _require_safe_path(path: str, source: str) -> None:
    real = os.path.realpath(path)
    # The directory named as well as the one the file really is in: a link in the first could
    # be pointed elsewhere.
    for directory in {os.path.dirname(os.path.abspath(path)), os.path.dirname(real)}:
        _require_safe_directory(directory, source)
    fault = _others_can_change(os.stat(real), sticky_allowed=False)
    if fault:
        raise LibraryError(
            f"refusing to load {path!r} ({source}): {real!r} {fault}, "
            "so another user could change its code"
        )


def _source(library_path: Optional[PathLike]) -> str:
    return "library_path" if library_path is not None else LIBRARY_DIR_VARIABLE


def load_library(
    generation: str = GENERATIONS[0], library_path: Optional[PathLike] = None
) -> Tuple[ctypes.CDLL, str]:
    """(ctypes library, path it was loaded from) of the generation, loaded once per path. A
    library named by a path (library_path, TX390_LIBRARY_DIR) is refused with LibraryError,
    before anything is loaded, when another user could change it (see the README)."""
    candidates = library_candidates(generation, library_path)
    failures = []
    for path in candidates:
        if os.sep in path:
            _require_safe_file(path, _source(library_path))
        key = _key(generation, path)
        if key in _loaded:
            return _loaded[key], path
        try:
            lib = _open(path)
        except OSError as error:
            failures.append(f"{path!r}: {error}")
            continue
        _declare(lib, generation, path)
        _loaded[key] = lib
        return lib, path
    raise LibraryError(f"cannot load axdrv_{generation} from " + "; nor from ".join(failures))


def _declare(lib: ctypes.CDLL, generation: str, path: str) -> None:
    for name, (result, args) in exports(generation).items():
        try:
            function = getattr(lib, name)
        except AttributeError:
            # Another generation's library lacks at least one of these names, so it is refused
            # before it takes a call with the wrong argument list.
            raise LibraryError(
                f"{path!r} does not export {name}: it is not an axdrv_{generation} library"
            ) from None
        function.restype = result
        function.argtypes = args


_EVENT_MODIFY_STATE = 0x0002


def set_cancel_event(generation: str) -> None:
    """Windows: raises the cancel request of the generation's DLL in this process, as the
    extension header's axdrv_cancel() does. Nothing happens before the DLL is loaded."""
    if sys.platform == "win32":
        kernel32 = ctypes.WinDLL("kernel32")
        kernel32.OpenEventA.restype = ctypes.c_void_p
        kernel32.OpenEventA.argtypes = (ctypes.c_uint32, ctypes.c_int, ctypes.c_char_p)
        kernel32.SetEvent.argtypes = (ctypes.c_void_p,)
        kernel32.CloseHandle.argtypes = (ctypes.c_void_p,)
        name = cancel_event_name(generation, os.getpid()).encode("ascii")
        event = kernel32.OpenEventA(_EVENT_MODIFY_STATE, 0, name)
        if event:
            kernel32.SetEvent(event)
            kernel32.CloseHandle(event)
