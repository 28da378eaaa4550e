"""Finding and loading one generation of the library, with every prototype declared."""

from __future__ import annotations

import ctypes
import os
import sys
from typing import Dict, List, Optional, Tuple, Union

from ._abi import cancel_event_name, exports, library_file_names, library_loader_name
from .errors import LibraryError

__all__ = ["LIBRARY_DIR_VARIABLE", "PathLike", "library_candidates", "load_library"]

LIBRARY_DIR_VARIABLE = "TX390_LIBRARY_DIR"

PathLike = Union[str, "os.PathLike[str]"]

# One handle per file: the library's state is per process anyway, and this keeps the prototypes
# declared once.
_loaded: Dict[Tuple[str, str], ctypes.CDLL] = {}


def library_candidates(generation: str, library_path: Optional[PathLike] = None) -> List[str]:
    """The paths handed to the loader, in the order they are tried: library_path itself when it
    is a file; the generation's file names (library_file_names) in library_path when it is a
    directory, else in the directory named by TX390_LIBRARY_DIR, else the bare names for the
    loader's own search."""
    names = library_file_names(generation)
    if library_path is not None:
        path = os.fspath(library_path)
        if not os.path.isdir(path):
            return [path]
        return [os.path.join(path, name) for name in names]
    directory = os.environ.get(LIBRARY_DIR_VARIABLE)
    if directory:
        return [os.path.join(directory, name) for name in names]
    return list(names)


def _key(generation: str, path: str) -> Tuple[str, str]:
    return generation, os.path.abspath(path) if os.sep in path else path


def _open(path: str) -> ctypes.CDLL:
    loader: type = getattr(ctypes, library_loader_name())
    library: ctypes.CDLL = loader(path)
    return library


def load_library(
    generation: str = "c", library_path: Optional[PathLike] = None
) -> Tuple[ctypes.CDLL, str]:
    """(ctypes library, path it was loaded from) of the generation, loaded once per path."""
    candidates = library_candidates(generation, library_path)
    failures = []
    for path in candidates:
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
