"""tx390-tango on the simulated board in real time, reached through PyTango on loopback.

The CTest entry tango.server sets TX390_TANGO_SERVER to the built server; by hand:
    TX390_TANGO_SERVER=out/default/bin/tx390-tango /usr/bin/python3 -m pytest programs/tango/tests
"""

import os
import sys
import signal
import subprocess
import time
import warnings

import pytest

with warnings.catch_warnings():
    # Debian's numpy warns about np.bool8 when PyTango loads.
    warnings.simplefilter("ignore", DeprecationWarning)
    import tango  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "support"))
import child_process  # noqa: E402
from child_process import free_port  # noqa: E402
SERVER = os.environ.get("TX390_TANGO_SERVER", "")
STAGE = os.path.join(HERE, "stage.toml")


def pytest_configure(config):
    if not os.path.isfile(SERVER):
        raise pytest.UsageError("TX390_TANGO_SERVER must name the built tx390-tango")


def wait_for(condition, timeout=10.0, what="the condition"):
    """Polls condition() until it answers something true, which is returned."""
    return child_process.wait_for(condition, timeout, what)


class Server:
    """One tx390-tango process on a port of its own, with its output in a file."""

    def __init__(self, directory, *options, endpoint=None, trace=True, instance="test"):
        self.port = free_port()
        self.trace = os.path.join(directory, f"bus-{self.port}.trace") if trace else None
        self.log = os.path.join(directory, f"server-{self.port}.log")
        args = [SERVER, instance, "--bus", "sim"]
        args += ["-ORBendPoint", endpoint.format(port=self.port)] if endpoint else ["--port", str(self.port)]
        if self.trace:
            args += ["--trace", self.trace]
        args += list(options)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT,
                                            preexec_fn=child_process.dying_with(os.getpid()))
        try:
            wait_for(self._answers, timeout=20, what="the server's first answer")
        except AssertionError:
            self.stop()
            raise AssertionError("the server did not start: " + self.output())

    def _answers(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the server ended with {self.process.returncode}: "
                                 + self.output())
        try:
            self.device("tx390/board/1").ping()
            return True
        except tango.DevFailed:
            return False

    def name(self, device):
        return f"tango://127.0.0.1:{self.port}/{device}#dbase=no"

    def device(self, device, timeout_ms=None):
        proxy = tango.DeviceProxy(self.name(device))
        if timeout_ms is not None:
            proxy.set_timeout_millis(timeout_ms)
        return proxy

    def axis(self, number):
        return self.device(f"tx390/axis/{number}")

    def board(self):
        return self.device("tx390/board/1")

    def output(self):
        with open(self.log, "rb") as f:
            return f.read().decode(errors="replace")

    def trace_calls(self):
        """The library calls in the bus trace, in order ("MoveA(1, 2500)")."""
        with open(self.trace, "rb") as f:
            text = f.read().decode(errors="replace")
        return [line[len("# call "):] for line in text.splitlines() if line.startswith("# call ")]

    def signal(self, signo):
        self.process.send_signal(signo)

    def wait_ended(self, timeout):
        """The time from now until the process has ended (its exit status then known)."""
        start = time.monotonic()
        self.process.wait(timeout=timeout)
        return time.monotonic() - start

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    """The server of a module: the test stage, its settings loaded, Command allowed."""
    s = Server(str(tmp_path_factory.mktemp("tango")), "--profile", STAGE, "--load-settings",
               "--allow-command", "--sim", SCENARIO)
    yield s
    s.stop()


# The simulated board of the module fixture: the reference switch of axis 1 at 5 mm (5000
# counts), the positive limit switch of axis 2 at 30 mm (30000 counts, inside its soft limits).
SCENARIO = "mode=realtime;ref1=5000;limp2=30000"
COUNTS_PER_MM = 1000  # every axis of stage.toml


def settle(axis, timeout=20.0):
    """Waits until the axis is no longer MOVING and answers its state."""
    # Wrapped: ON is 0, which a test of truth would take for not yet.
    return wait_for(lambda: (lambda s: [s] if s != tango.DevState.MOVING else None)(axis.state()),
                    timeout=timeout, what=f"{axis.name()} at rest")[0]


def errors_of(call):
    """The DevErrors of the DevFailed that call raises, the first the outermost."""
    with pytest.raises(tango.DevFailed) as failed:
        call()
    return failed.value.args


def error_of(call):
    """The first DevError of the DevFailed that call raises."""
    return errors_of(call)[0]
