"""What the Python tests that start a server of ours share: waiting on a condition, a free
loopback port, and a child that dies with the test process (a test killed on its timeout must
leave no server behind)."""

import ctypes
import os
import signal
import socket
import time

PR_SET_PDEATHSIG = 1


def wait_for(condition, timeout, what="the condition", interval=0.005):
    """Polls condition() until it answers something true, which is returned; AssertionError
    naming what after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not come within {timeout} s")
        time.sleep(interval)


def free_port():
    """A loopback port that was free a moment ago."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def dying_with(parent, signo=signal.SIGTERM):
    """A preexec_fn for subprocess.Popen: the child gets signo when parent (a process id) ends,
    and ends at once if parent has already gone between the fork and the prctl."""

    def preexec():
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_PDEATHSIG, signo)
        if os.getppid() != parent:
            os._exit(1)

    return preexec
