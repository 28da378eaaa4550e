"""BoardBusy: a Board whose board another process owns. The board's lock is the library's on its
real ports, so these run in processes of their own, on the hardware backend, each test with a lock
directory of its own (TX390_LOCK_DIR)."""

import os
import subprocess
import sys

import pytest

from simboard import LIBRARY_DIR, SOURCE_ROOT

pytestmark = pytest.mark.skipif(sys.platform == "win32", reason="the Linux lock file")

# Holds the library loaded on the real ports, at a base it may move to, until stdin closes.
OWNER = (
    "import ctypes, sys\n"
    "lib = ctypes.CDLL(sys.argv[1])\n"
    "if len(sys.argv) > 2: lib.Set_BaseAddress(int(sys.argv[2], 0))\n"
    "print('ready', flush=True)\n"
    "sys.stdin.read()\n"
)

# What a Board of this package raises (or "made") in a process of its own.
USER = (
    "import sys, tx390\n"
    "try:\n"
    "    board = tx390.Board(require=sys.argv[1] == 'require')\n"
    "    if sys.argv[2] != '-':\n"
    "        board.set_base_address(int(sys.argv[2], 0))\n"
    "    if sys.argv[1] == 'wait':\n"
    "        board.wait_stop(1, timeout=1)\n"
    "    print('made')\n"
    "except tx390.TX390Error as error:\n"
    "    print(type(error).__name__, getattr(error, 'pid', '-'), getattr(error, 'base', '-'))\n"
    "    print(error)\n"
)


@pytest.fixture
def environment(tmp_path):
    env = {k: v for k, v in os.environ.items() if k != "TX390_BUS"}
    env["TX390_LOCK_DIR"] = str(tmp_path)
    env["PYTHONPATH"] = os.path.join(SOURCE_ROOT, "bindings", "python")
    return env


@pytest.fixture
def owner(environment, request):
    """Another process on the board at the base request.param (0x210 when not parametrized)."""
    base = getattr(request, "param", None)
    library = os.path.join(LIBRARY_DIR, "libaxdrv_c.so.1")
    process = subprocess.Popen(
        [sys.executable, "-c", OWNER, library] + ([base] if base else []),
        env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL, text=True,
    )
    assert process.stdout.readline() == "ready\n"
    yield process
    process.communicate("", timeout=30)


def use(environment, how, base="-", bus=None):
    env = dict(environment, **({"TX390_BUS": bus} if bus else {}))
    result = subprocess.run(
        [sys.executable, "-c", USER, how, base], env=env, capture_output=True, text=True,
        timeout=60,
    )
    return result.stdout.splitlines()


@pytest.mark.parametrize("how", ["require", "wait"])
def test_a_board_that_another_process_owns_raises_board_busy(environment, owner, how):
    raised, message = use(environment, how)
    assert raised == f"BoardBusy {owner.pid} 528"
    assert f"the board at 0x210 is in use by process {owner.pid}" in message


@pytest.mark.parametrize("owner", ["0x300"], indirect=True)
def test_board_busy_names_the_base_it_was_found_at(environment, owner):
    # The owner moved to 0x300: 0x210 is free, 0x300 is taken.
    assert use(environment, "require")[0] == "BoardNotFound - -"
    assert use(environment, "wait", base="0x300")[0] == f"BoardBusy {owner.pid} 768"


def test_a_board_nobody_owns_is_not_found_rather_than_busy(environment):
    assert use(environment, "require")[0] == "BoardNotFound - -"


def test_the_simulated_board_is_never_busy(environment, owner):
    assert use(environment, "require", bus="sim") == ["made"]
