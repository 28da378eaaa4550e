"""Finding and loading one generation of the library, with every prototype declared."""

import ctypes
import os

from ._abi import GENERATIONS, cancel_event_name, exports, library_file_name, library_loader_name
from .errors import LibraryError

__all__ = ["load_library", "resolve_library_path", "set_cancel_event"]

LIBRARY_DIR_VARIABLE = "TX390_LIBRARY_DIR"

# One handle per file: the library's state is per process anyway, and this keeps the prototypes
# declared once.
_loaded = {}


def resolve_library_path(generation, library_path=None):
    """The path handed to the loader: library_path (a file, or a directory holding the library),
    else the directory in TX390_LIBRARY_DIR, else the bare file name for the loader's search."""
    if generation not in GENERATIONS:
        raise ValueError(
            f"unknown generation {generation!r}: choose one of {', '.join(GENERATIONS)}"
        )
    name = library_file_name(generation)
    if library_path is not None:
        path = os.fspath(library_path)
        return os.path.join(path, name) if os.path.isdir(path) else path
    directory = os.environ.get(LIBRARY_DIR_VARIABLE)
    if directory:
        return os.path.join(directory, name)
    return name


def load_library(generation="c", library_path=None):
    """(ctypes library, path) of the generation, loaded once per path."""
    path = resolve_library_path(generation, library_path)
    key = (generation, os.path.abspath(path) if os.sep in path else path)
    if key in _loaded:
        return _loaded[key], path
    try:
        lib = getattr(ctypes, library_loader_name())(path)
    except OSError as error:
        raise LibraryError(f"cannot load axdrv_{generation} from {path!r}: {error}") from error
    table = exports(generation)
    for name, (result, args) in table.items():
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
    _loaded[key] = lib
    return lib, path


_EVENT_MODIFY_STATE = 0x0002


def set_cancel_event(generation):
    """Windows: raises the cancel request of the generation's DLL in this process, as the
    extension header's axdrv_cancel() does. Nothing happens before the DLL is loaded."""
    kernel32 = ctypes.WinDLL("kernel32")  # type: ignore[attr-defined]
    kernel32.OpenEventA.restype = ctypes.c_void_p
    kernel32.OpenEventA.argtypes = (ctypes.c_uint32, ctypes.c_int, ctypes.c_char_p)
    kernel32.SetEvent.argtypes = (ctypes.c_void_p,)
    kernel32.CloseHandle.argtypes = (ctypes.c_void_p,)
    name = cancel_event_name(generation, os.getpid()).encode("ascii")
    event = kernel32.OpenEventA(_EVENT_MODIFY_STATE, 0, name)
    if event:
        kernel32.SetEvent(event)
        kernel32.CloseHandle(event)
