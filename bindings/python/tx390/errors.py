"""Exceptions of the binding. Bad arguments raise the built-in TypeError and ValueError; a wait
that outlives its timeout raises the built-in TimeoutError, and Ctrl-C KeyboardInterrupt."""

from __future__ import annotations

from typing import Optional

__all__ = [
    "BoardBusy",
    "BoardError",
    "BoardNotFound",
    "BoardNotReadyError",
    "CommandError",
    "LibraryError",
    "TX390Error",
    "UnsupportedError",
]


class TX390Error(Exception):
    """Base of the binding's own exceptions."""


class LibraryError(TX390Error, OSError):
    """The library could not be loaded, or it is not the generation asked for."""


class UnsupportedError(TX390Error, NotImplementedError):
    """The loaded generation does not export the function that the call needs."""


class BoardNotFound(TX390Error):
    """No board answered at the base address (the library's Board_Installed answered 0): the
    board is absent, or its chip never becomes ready."""


class BoardBusy(TX390Error):
    """Another process owns the board at the base address: it holds the board's lock, so the
    library in this process runs as a board that is absent (and said so on stderr).

    `base` is the base address and `pid` the owner's process id (None where it cannot be told)."""

    def __init__(self, base: int, pid: Optional[int], call: str) -> None:
        owner = f"process {pid}" if pid else "another process"
        super().__init__(
            f"{call}: the board at 0x{base:x} is in use by {owner}; one process at a time "
            "can own it"
        )
        self.base = base
        self.pid = pid
        self.call = call


class BoardNotReadyError(TX390Error):
    """The chip did not become ready: InitBoard found it busy, or (axdrv_a, which keeps no
    error code) its ready bit stayed clear after a wait."""


class BoardError(TX390Error):
    """The call left an error code in the library's ErrorStatus.

    `code` is the code (1 to 255), `text` its meaning as the library's headers state it, and
    `call` the binding's name for what was called."""

    def __init__(self, code: int, text: str, call: str) -> None:
        super().__init__(f"{call}: error {code}: {text}")
        self.code = code
        self.text = text
        self.call = call


class CommandError(TX390Error):
    """A text command or a command table row answered with an error report.

    `report` is the report as the library wrote it; `code` is the ErrorStatus code the call
    left (0 when it set none, None in axdrv_a, which keeps none)."""

    def __init__(self, report: str, code: Optional[int], call: str) -> None:
        detail = "" if not code else f" (error {code})"
        super().__init__(f"{call}: {report!r}{detail}")
        self.report = report
        self.code = code
        self.call = call
