"""ctypes binding of the tx390 driver library for the TX-390 motion-control board.

    import tx390
    board = tx390.Board()            # axdrv_c; Board("b") or Board("a") for the older ones
    if board.installed():
        board.init()
        board.init_axis(1)
        board.move_abs(1, 5000)
        board.wait_stop(1)           # WaitResult.AT_TARGET
        print(board.command("1TP"))  # "1TP:5000"
"""

from ._abi import GENERATIONS, CommandEntry, exports, library_file_name, library_loader_name
from ._library import load_library, resolve_library_path
from .board import Board, WaitResult, make_entry
from .errors import BoardNotReadyError, LibraryError, TX390Error, UnsupportedError

__all__ = [
    "Board",
    "BoardNotReadyError",
    "CommandEntry",
    "GENERATIONS",
    "LibraryError",
    "TX390Error",
    "UnsupportedError",
    "WaitResult",
    "exports",
    "library_file_name",
    "library_loader_name",
    "load_library",
    "make_entry",
    "resolve_library_path",
]
