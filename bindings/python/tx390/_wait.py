"""Calls that may block for long (the waits, the edge search, the waiting text commands), made
so that a timeout and Ctrl-C end them.

Python runs its signal handlers only in the main thread, between bytecodes: while that thread is
inside a foreign call, SIGINT is merely noted and KeyboardInterrupt comes when the call returns,
which for a wait without a time limit is never. So the blocking call runs in a helper thread
(ctypes lets go of the interpreter lock during it), and the calling thread waits for that thread
in short slices. Ctrl-C then interrupts the calling thread's wait at once; the binding raises the
library's cancel request, which ends the call at its next poll, joins the helper, and passes
KeyboardInterrupt on. A timeout ends the call the same way and raises TimeoutError.

A cancel request that reaches the library before its wait has started polling may not count, so
the request is raised again every few milliseconds until the call has returned.

Ctrl-C is a person's abort: once the wait has returned, the axes it waited on are stopped too.
A timeout is the program's own limit, which may want the move to go on (to show progress and
wait again): it only ends the wait, and its TimeoutError says that the axes may still move.
"""

from __future__ import annotations

import threading
import time
from dataclasses import dataclass
from typing import Callable, List, Optional, TypeVar

__all__ = ["Motion", "run_cancellable"]

T = TypeVar("T")

# How often the calling thread looks at the clock and lets its signal handlers run (Windows
# interrupts no lock wait with Ctrl-C; a short slice bounds the delay there).
_SLICE_S = 0.02
# How often the cancel request is raised again while the call has not returned.
_CANCEL_REPEAT_S = 0.002


def _check_timeout(timeout: Optional[float]) -> Optional[float]:
    if timeout is None:
        return None
    if isinstance(timeout, bool) or not isinstance(timeout, (int, float)):
        raise TypeError(f"timeout must be a number of seconds or None, not {timeout!r}")
    if not timeout >= 0:  # also refuses NaN
        raise ValueError(f"timeout must be 0 or more seconds, not {timeout!r}")
    return float(timeout)


@dataclass(frozen=True)
class Motion:
    """The axes a wait waits on (0: every axis), and how to stop them."""

    axis: int
    stop: Callable[[int], None]

    def named(self) -> str:
        return "every axis" if self.axis == 0 else f"axis {self.axis}"


def _end(returned: threading.Event, cancel: Callable[[], None]) -> bool:
    """Cancels until the call has returned; whether Ctrl-C came meanwhile. That does not stop
    this: a helper left inside the library would keep the axis waited for and the library
    busy."""
    interrupted = False
    while not returned.is_set():
        try:
            cancel()
            returned.wait(_CANCEL_REPEAT_S)
        except KeyboardInterrupt:
            interrupted = True
    return interrupted


def _stop_after_abort(interrupt: KeyboardInterrupt, what: str, motion: Optional[Motion]) -> None:
    """Stops the axes of the aborted wait and says so in the KeyboardInterrupt. Another Ctrl-C
    does not skip the stop (at worst it is sent twice, which changes nothing)."""
    if motion is None:
        return
    while True:
        try:
            motion.stop(motion.axis)
        except KeyboardInterrupt:
            continue
        except Exception as error:  # the interrupt is still what the caller gets
            interrupt.args = (f"{what} was canceled; stopping {motion.named()} failed: {error}",)
            interrupt.__cause__ = error
            return
        stopped = "every axis was" if motion.axis == 0 else f"{motion.named()} was"
        interrupt.args = (f"{what} was canceled and {stopped} stopped (ST)",)
        return


def _timeout_error(what: str, limit: float, motion: Optional[Motion]) -> TimeoutError:
    message = f"{what} did not end within {limit:g} s; it was canceled"
    if motion is not None:
        message += (
            f", but {motion.named()} may still move (Board.stop({motion.axis}) stops it)"
        )
    return TimeoutError(message)


def run_cancellable(
    call: Callable[[], T],
    cancel: Callable[[], None],
    timeout: Optional[float],
    what: str,
    motion: Optional[Motion] = None,
) -> T:
    """call() in a helper thread; its result, or what it raised. After timeout seconds (None:
    no limit) the call is canceled and TimeoutError raised, naming the axes of motion, which
    may still move. KeyboardInterrupt (Ctrl-C) in the calling thread cancels the call too, then
    stops the axes of motion and is raised again, saying so."""
    limit = _check_timeout(timeout)
    results: List[T] = []
    errors: List[BaseException] = []
    # Not Thread.join: a join that KeyboardInterrupt interrupts can leave the thread looking
    # finished while it still runs (CPython before 3.12).
    returned = threading.Event()

    def work() -> None:
        try:
            results.append(call())
        except BaseException as error:  # handed to the calling thread as it is
            errors.append(error)
        finally:
            returned.set()

    worker = threading.Thread(target=work, name=f"tx390 {what}", daemon=True)
    deadline = None if limit is None else time.monotonic() + limit
    try:
        worker.start()
        while not returned.is_set():
            slice_s = _SLICE_S
            if deadline is not None:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    assert limit is not None  # a deadline comes from a limit
                    if _end(returned, cancel):
                        raise KeyboardInterrupt
                    raise _timeout_error(what, limit, motion)
                slice_s = min(slice_s, remaining)
            returned.wait(slice_s)
    except KeyboardInterrupt as interrupt:
        _end(returned, cancel)
        _stop_after_abort(interrupt, what, motion)
        raise
    if errors:
        raise errors[0]
    return results[0]
