"""Helpers of the binding's tests: the simulated board's own interface and a few steps that
many tests share."""

import contextlib
import ctypes
import os
import subprocess
import sys
import threading

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(__file__))))
# The default preset's build tree, where the tests look when TX390_LIBRARY_DIR is not set.
DEFAULT_LIBRARY_DIR = os.path.join(SOURCE_ROOT, "out", "default", "lib")


def use_simulated_board():
    """The environment the tests run in, set before any library loads: the simulated board
    (TX390_BUS=sim) in fast mode unless TX390_SIM says otherwise, and the libraries of
    TX390_LIBRARY_DIR, else of the default build tree. An absolute directory: some tests run
    the libraries from elsewhere."""
    os.environ.setdefault("TX390_BUS", "sim")
    os.environ.setdefault("TX390_SIM", "mode=fast")
    directory = os.environ.get("TX390_LIBRARY_DIR") or DEFAULT_LIBRARY_DIR
    os.environ["TX390_LIBRARY_DIR"] = os.path.abspath(directory)
    return os.environ["TX390_LIBRARY_DIR"]


LIBRARY_DIR = use_simulated_board()

from tx390 import make_entry  # noqa: E402  (imported once the environment is set)

# Far beyond any scenario's end: a wait or search that misses the end it is tested for comes
# back with a wrong answer instead of hanging.
SAFETY_ESCAPE = "escape_at=100000"


class Sim:
    """The simulated board's own C interface (libtx390sim.so), the same instance that the
    libraries loaded into this process drive."""

    _PROTOTYPES = {
        "tx390sim_configure": (ctypes.c_int, (ctypes.c_char_p,)),
        "tx390sim_set_fault": (ctypes.c_int, (ctypes.c_char_p,)),
        "tx390sim_hold_escape": (None, (ctypes.c_int,)),
        "tx390sim_set_inputs": (None, (ctypes.c_uint8,)),
        "tx390sim_output_latch": (ctypes.c_uint8, ()),
        "tx390sim_config_byte": (ctypes.c_uint8, ()),
        "tx390sim_actual_position": (ctypes.c_int32, (ctypes.c_int,)),
        "tx390sim_commanded_position": (ctypes.c_int32, (ctypes.c_int,)),
        "tx390sim_target": (ctypes.c_int32, (ctypes.c_int,)),
        "tx390sim_in_motion": (ctypes.c_int, (ctypes.c_int,)),
        "tx390sim_now_ms": (ctypes.c_uint32, ()),
        "tx390sim_advance_ms": (None, (ctypes.c_uint32,)),
    }

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        for name, (result, args) in self._PROTOTYPES.items():
            function = getattr(self.lib, name)
            function.restype = result
            function.argtypes = args

    def __getattr__(self, name):
        # sim.target(1) for tx390sim_target(1)
        return getattr(self.lib, "tx390sim_" + name)

    def power_up(self, board, keys=""):
        """Power-up reset of the board with extra scenario keys, and the library brought in line
        with it: no select remembered, its output byte equal to the board's latch (both brakes
        released), no error code."""
        scenario = ";".join(s for s in (os.environ.get("TX390_SIM", ""), "mode=fast", keys) if s)
        assert self.configure(scenario.encode()) == 0, scenario
        board.set_base_address(528)
        if board.generation == "a":
            # Its Set_BaseAddress keeps the select it remembers; a refused select forgets it.
            board.lib.axis_select(0)
        # The library's output byte lives as long as the process; without this the first output
        # command of a test would engage both brakes and hold axes 1 and 2.
        texts = ("CF0", "CN7", "CN8") if board.generation == "a" else ("1BF", "2BF", "CF0")
        for text in texts:
            board.command(text)
        assert self.output_latch() == 0xC0
        if board.generation != "a":
            # execute for a refused axis clears the error status and does nothing else.
            board.lib.execute(200, make_entry(0x0237, "TP:"), 0, None)
            assert board.error_status() == 0

    def settle(self, axis, limit_ms=100000):
        """Advances time until the axis has come to rest on its commanded position."""
        for _ in range(limit_ms):
            error = self.commanded_position(axis) - self.actual_position(axis)
            if not self.in_motion(axis) and -1 <= error <= 1:
                return True
            self.advance_ms(1)
        return False


def entry(axis, text):
    """One axis's entry of a report: axes 2 to 4 are labelled with two blanks in front."""
    return ("" if axis == 1 else "  ") + f"{axis}{text}"


def fast_axis(board, axis):
    """Velocity and acceleration that make moves of a few thousand counts quick."""
    assert board.command(f"{axis}SV80000") == entry(axis, "SV:")
    assert board.command(f"{axis}SA25000") == entry(axis, "SA:")


def reported_number(report):
    """The number at the end of a one-axis report such as "1TP:5000"."""
    return int(report.rsplit(":", 1)[1])


@contextlib.contextmanager
def cancelling(board):
    """Raises the cancel request from another thread again and again while the body runs. Used
    only around waits that cannot end by themselves, so the outcome does not depend on when the
    thread runs; the thread never touches the simulated board."""
    stop = threading.Event()

    def keep_cancelling():
        while not stop.wait(0.0002):
            board.cancel()

    thread = threading.Thread(target=keep_cancelling)
    thread.start()
    try:
        yield
    finally:
        stop.set()
        thread.join()


PACKAGE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def python_environment(**environment):
    """This process's environment with the package importable and the given variables set
    (None removes one)."""
    env = dict(os.environ, PYTHONPATH=PACKAGE_DIR)
    for name, value in environment.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def run_python(code, *args, **environment):
    """Runs code in a fresh interpreter (the bus and the scenario are read when a library
    loads); its standard output. A failure shows the child's standard error."""
    done = subprocess.run(
        [sys.executable, "-c", code, *args],
        env=python_environment(**environment),
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    return done.stdout
