"""ctypes binding of the tx390 driver library for the TX-390 motion-control board.

    import tx390
    board = tx390.Board()              # axdrv_c; Board("b") or Board("a") for the older ones;
                                       # BoardNotFound when no board answers
    board.init()
    board.init_axis(1)
    board.move_abs(1, 5000)            # counts
    board.wait_stop(1, timeout=10)     # WaitResult.AT_TARGET; TimeoutError after 10 s
    print(board.command("1TP"))        # "1TP:5000"; CommandError for an error report

With a stage profile (examples/stage.toml) axes move in their own units, within their limits:

    board = tx390.Board(profile="stage.toml")
    board.axis("x").move_to(12.5)      # mm; tx390.LimitError (a ValueError) outside the soft
                                       # limits, before anything reaches the bus

Errors are exceptions: BoardNotFound, BoardBusy (another process owns the board), BoardError (a
code in the library's ErrorStatus, with its text), CommandError (an error report), TimeoutError,
and ValueError for an axis that is not
installed; Ctrl-C ends any wait with KeyboardInterrupt and stops the axes it waited on
(board.stop(axis) is that stop).
"""

from ._abi import (
    GENERATIONS,
    CommandEntry,
    exports,
    library_file_name,
    library_file_names,
    library_loader_name,
)
from ._library import library_candidates, load_library
from ._version import __version__
from .board import Board, WaitResult, is_error_report, make_entry
from .profile import LimitError, Profile, ProfileError, load_profile
from .stage import StageAxis
from .errors import (
    BoardBusy,
    BoardError,
    BoardNotFound,
    BoardNotReadyError,
    CommandError,
    LibraryError,
    TX390Error,
    UnsupportedError,
)

__all__ = [
    "Board",
    "BoardBusy",
    "BoardError",
    "BoardNotFound",
    "BoardNotReadyError",
    "CommandEntry",
    "CommandError",
    "GENERATIONS",
    "LibraryError",
    "LimitError",
    "Profile",
    "ProfileError",
    "StageAxis",
    "TX390Error",
    "UnsupportedError",
    "WaitResult",
    "__version__",
    "exports",
    "is_error_report",
    "library_candidates",
    "library_file_name",
    "library_file_names",
    "library_loader_name",
    "load_library",
    "load_profile",
    "make_entry",
]
