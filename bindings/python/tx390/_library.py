"""Finding and loading one generation of the library, with every prototype declared."""

import ctypes
import os

from ._abi import GENERATIONS, exports, library_file_name
from .errors import LibraryError

__all__ = ["load_library", "resolve_library_path"]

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
        lib = ctypes.CDLL(path)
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
