"""Waits that end by a timeout or by Ctrl-C: the binding cancels the library's wait through the
cancel request, and the wait must have ended because of it, not by itself."""

import _thread
import math
import re
import signal
import subprocess
import sys
import threading
import time

import pytest

from simboard import fast_axis, python_environment


def crawl(board, sim, keys=""):
    """Axis 1 on its way to a far target at about one count a second: no wait for it ends in
    the time of a test, in fast mode or in real time."""
    sim.power_up(board, keys)
    board.command("1SV1")
    board.command("1SA2500")
    board.move_abs(1, 1000000)


def stop_short(board, sim):
    """Axis 1 stopped by its limit switch short of its target: axdrv_b's wait never ends."""
    sim.power_up(board, "limp1=3000")
    fast_axis(board, 1)
    board.move_abs(1, 5000)
    for _ in range(100000):
        if not sim.in_motion(1):
            break
        sim.advance_ms(1)
    assert not sim.in_motion(1) and sim.target(1) == 5000


# start, the wait (with its timeout), generations it applies to
ENDLESS_WAITS = {
    "wait_stop of a crawling axis": (crawl, lambda b, t: b.wait_stop(1, timeout=t), "ca"),
    "wait_stop of every axis": (crawl, lambda b, t: b.wait_stop(0, timeout=t), "ca"),
    "wait_stop of an axis stopped short": (stop_short, lambda b, t: b.wait_stop(1, t), "b"),
    "find_edge": (
        lambda b, s: crawl(b, s, "ref1=900000"),
        lambda b, t: b.find_edge(1, timeout=t),
        "cb",
    ),
    "the text command WS": (crawl, lambda b, t: b.command("1WS", timeout=t), "cba"),
    "the row WS: by execute": (
        crawl,
        lambda b, t: b.execute(1, 0x14E3, "WS:", timeout=t),
        "cba",
    ),
}

CASES = [
    (generation, case)
    for case, (_, _, generations) in ENDLESS_WAITS.items()
    for generation in generations
]


@pytest.mark.parametrize("generation, case", CASES)
def test_a_wait_that_cannot_end_raises_timeout_error_after_canceling_it(board, sim, case):
    start, wait, _ = ENDLESS_WAITS[case]
    start(board, sim)
    threads = threading.active_count()
    with pytest.raises(TimeoutError, match="did not end within 0.05 s; it was canceled"):
        wait(board, 0.05)
    assert threading.active_count() == threads, "the library's wait has returned"
    if start is not stop_short:
        assert sim.in_motion(1), "the wait ended by the cancel, not by its own end"
    # The library is free again, and no cancel request is left over for the next wait.
    fast_axis(board, 2)
    board.move_abs(2, 3000)
    assert board.wait_stop(2, timeout=60).name in ("AT_TARGET", "STOPPED")
    assert sim.settle(2) and board.position(2) == pytest.approx(3000, abs=1)


def crawl_two(board, sim, keys=""):
    """Axes 1 and 2 on their way to far targets, crawling."""
    crawl(board, sim, keys)
    board.command("2SV1")
    board.command("2SA2500")
    board.move_abs(2, -1000000)


def stopped_where_it_is(sim, axis):
    """The axis's target is where it has got to, far short of the target it crawled to."""
    return abs(sim.target(axis)) < 900000 and abs(sim.target(axis) - sim.actual_position(axis)) <= 1


# the wait (with its timeout), the axes it names, the words of its TimeoutError
NAMED_WAITS = {
    "wait_stop(1)": (
        lambda b, t: b.wait_stop(1, timeout=t), [1], "axis 1 may still move (Board.stop(1)"),
    "wait_stop(0)": (
        lambda b, t: b.wait_stop(0, timeout=t), [1, 2], "every axis may still move (Board.stop(0)"),
    "command 1WS": (lambda b, t: b.command(" 1WS", timeout=t), [1], "axis 1 may still move"),
    "command WS": (lambda b, t: b.command("WS", timeout=t), [1, 2], "every axis may still move"),
    "execute WS: on axis 2": (
        lambda b, t: b.execute(2, 0x14E3, "WS:", timeout=t), [2], "axis 2 may still move"),
}


@pytest.mark.parametrize("generation", ["c", "a"])
@pytest.mark.parametrize("case", NAMED_WAITS)
def test_a_timeout_says_which_axes_may_still_move_and_leaves_them_moving(board, sim, case):
    wait, axes, words = NAMED_WAITS[case]
    crawl_two(board, sim)
    with pytest.raises(TimeoutError, match=re.escape(words)):
        wait(board, 0.05)
    assert all(sim.in_motion(axis) and sim.target(axis) in (1000000, -1000000) for axis in axes)


def interrupt_after(seconds):
    """Ctrl-C for the main thread after the given time, as if SIGINT had come."""
    timer = threading.Timer(seconds, _thread.interrupt_main)
    timer.start()
    return timer


@pytest.mark.parametrize("generation", ["c", "b", "a"])
@pytest.mark.parametrize("case", [c for c in NAMED_WAITS if c != "wait_stop(1)"] + ["find_edge"])
def test_ctrl_c_stops_the_axes_the_wait_waited_on_and_says_so(board, sim, case, generation):
    if generation == "b" and case.startswith("wait_stop"):
        pytest.skip("axdrv_b's wait_stop ends at once for a moving axis")
    if case == "find_edge":
        if generation == "a":
            pytest.skip("axdrv_a has no find_edge")
        # A canceled search stops every axis itself; axis 2 stays at rest here.
        wait, axes = (lambda b, t: b.find_edge(1, timeout=t)), [1]
        crawl(board, sim, "ref1=900000")
    else:
        wait, axes, _ = NAMED_WAITS[case]
        crawl_two(board, sim)
    timer = interrupt_after(0.05)
    try:
        with pytest.raises(KeyboardInterrupt) as raised:
            wait(board, None)
    finally:
        timer.cancel()
    stopped = "every axis was" if axes == [1, 2] else f"axis {axes[0]} was"
    assert f"was canceled and {stopped} stopped (ST)" in str(raised.value)
    for axis in axes:
        assert stopped_where_it_is(sim, axis), axis
    if axes == [2]:
        assert sim.in_motion(1) and sim.target(1) == 1000000, "axis 1 keeps its move"


@pytest.mark.parametrize("axis, stopped", [(1, [1]), (2, [2]), (0, [1, 2])])
def test_stop_ends_a_move_where_the_axis_is(board, sim, axis, stopped):
    crawl_two(board, sim)
    sim.advance_ms(200)
    board.stop(axis)
    for moved in (1, 2):
        assert stopped_where_it_is(sim, moved) == (moved in stopped), moved


@pytest.mark.parametrize("generation", ["c"])
@pytest.mark.parametrize("axis", [5, -1, 255])
def test_stop_refuses_an_axis_that_is_not_installed(board, sim, axis):
    crawl(board, sim)
    with pytest.raises(ValueError, match="is not installed|must be in 0..255"):
        board.stop(axis)
    assert sim.target(1) == 1000000


@pytest.mark.parametrize("generation", ["c"])
def test_a_wait_that_ends_in_time_answers_as_without_a_timeout(board, sim):
    fast_axis(board, 1)
    board.move_abs(1, 5000)
    assert board.wait_stop(1, timeout=60).name == "AT_TARGET"
    assert sim.commanded_position(1) == 5000


@pytest.mark.parametrize(
    "timeout, error",
    [(-1, ValueError), (math.nan, ValueError), ("1", TypeError), (True, TypeError)],
)
@pytest.mark.parametrize("generation", ["c"])
def test_a_bad_timeout_is_refused_before_the_wait(board, sim, timeout, error):
    fast_axis(board, 1)
    board.move_abs(1, 5000)
    with pytest.raises(error):
        board.wait_stop(1, timeout=timeout)
    assert sim.commanded_position(1) < 5000, "no wait ran"


# ---- Ctrl-C ------------------------------------------------------------------------------------

# A child in real time starts a wait that cannot end by itself and says so once the binding's
# helper thread is inside the library; the parent sends SIGINT. The child then reports when the
# KeyboardInterrupt reached it, whether the axis still moves and whether the wait returned.
CTRL_C_CHILD = r"""
import signal, sys, threading, time, tx390
signal.signal(signal.SIGINT, signal.default_int_handler)  # also where the parent ignores it
generation, case = sys.argv[1], sys.argv[2]
board = tx390.Board(generation)
board.set_base_address(528)
if case == "stopped short":
    board.command("1SV80000"); board.command("1SA25000"); board.move_abs(1, 5000)
    while board.moving(1):
        pass
else:
    board.command("1SV1"); board.command("1SA2500"); board.move_abs(1, 1000000)
waits = {
    "wait_stop": lambda: board.wait_stop(1),
    "stopped short": lambda: board.wait_stop(1),
    "find_edge": lambda: board.find_edge(1),
    "WS": lambda: board.command("1WS"),
}

def announce():
    while not any(t.name.startswith("tx390 ") for t in threading.enumerate()):
        time.sleep(0.001)
    print("waiting", flush=True)

threading.Thread(target=announce, daemon=True).start()
try:
    waits[case]()
    print("ended by itself", flush=True)
except KeyboardInterrupt as interrupt:
    now = time.monotonic()
    helpers = [t for t in threading.enumerate() if t.name.startswith("tx390 ")]
    for helper in helpers:
        helper.join(10)  # the wait itself would never end
    returned = not any(helper.is_alive() for helper in helpers)
    target = int(board.command("1TT").split(":")[1])
    print("interrupted", now, returned, target, board.position(1), flush=True)
    print(interrupt, flush=True)
"""

CTRL_C_CASES = [
    ("c", "wait_stop", "mode=realtime"),
    ("a", "wait_stop", "mode=realtime"),
    ("b", "stopped short", "mode=realtime;limp1=3000"),
    ("c", "find_edge", "mode=realtime;ref1=900000"),
    ("b", "WS", "mode=realtime"),
]

# The promise is 100 ms; the bound allows for a loaded machine, and the wait could not have
# ended by itself at all.
CTRL_C_BOUND_S = 1.0


@pytest.mark.skipif(sys.platform == "win32", reason="SIGINT to a child process")
@pytest.mark.parametrize("generation, case, scenario", CTRL_C_CASES)
def test_ctrl_c_cancels_a_real_time_wait_and_raises_keyboard_interrupt(generation, case, scenario):
    child = subprocess.Popen(
        [sys.executable, "-c", CTRL_C_CHILD, generation, case],
        env=python_environment(TX390_SIM=scenario),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        assert child.stdout.readline() == "waiting\n"
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert child.returncode == 0, err
    numbers, told = out.splitlines()
    word, interrupted_at, returned, target, position = numbers.split()
    assert word == "interrupted"
    assert 0 <= float(interrupted_at) - sent < CTRL_C_BOUND_S
    assert returned == "True", "the library's wait has returned"
    # Stopped where it was: short of the target of its move (1000000, or 5000 where the limit
    # switch at 3000 held it), which it could not have reached by itself.
    assert abs(int(target) - int(position)) <= 1 and int(target) < 5000, (target, position)
    assert told.endswith("was canceled and axis 1 was stopped (ST)"), told
