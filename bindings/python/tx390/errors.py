"""Exceptions of the binding. Bad arguments raise the built-in TypeError and ValueError."""

__all__ = ["TX390Error", "LibraryError", "UnsupportedError", "BoardNotReadyError"]


class TX390Error(Exception):
    """Base of the binding's own exceptions."""


class LibraryError(TX390Error, OSError):
    """The library could not be loaded, or it is not the generation asked for."""


class UnsupportedError(TX390Error, NotImplementedError):
    """The loaded generation does not export the function that the call needs."""


class BoardNotReadyError(TX390Error):
    """The chip did not become ready when the board was to be initialised."""
