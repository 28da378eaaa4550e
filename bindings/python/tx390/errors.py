"""Exceptions of the binding. Bad arguments raise the built-in TypeError and ValueError; a wait
that outlives its timeout raises the built-in TimeoutError, and Ctrl-C KeyboardInterrupt."""

from __future__ import annotations

from typing import Optional

__all__ = [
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
