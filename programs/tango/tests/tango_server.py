"""tx390-tango on the simulated board for a test or a measurement: started on a free loopback
port without a database, waited for until it answers, stopped with SIGTERM; it dies with the
process that started it."""

import ctypes
import os
import signal
import socket
import subprocess
import tempfile
import time
import warnings

# Debian's numpy warns on a name that PyTango still uses (np.bool8).
warnings.filterwarnings("ignore", category=DeprecationWarning)
import tango  # noqa: E402

BOARD_DEVICE = "tx390/board/1"
READY_TIMEOUT_S = 30.0
STOP_TIMEOUT_S = 10.0
_PR_SET_PDEATHSIG = 1


def axis_device(axis):
    return f"tx390/axis/{axis}"


def free_port():
    """A port that nothing listens on now (bound, read, let go)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class Server:
    """with Server(program, sim="mode=realtime") as server: ... server.proxy(axis_device(1))"""

    def __init__(self, program, *, sim="mode=realtime", options=(), env=None,
                 instance="test"):
        self.program = program
        self.port = free_port()
        self.args = [program, instance, "--port", str(self.port), "--bus", "sim", "--sim", sim,
                     *options]
        self.env = dict(os.environ if env is None else env)
        self.process = None
        self._stderr = None

    @property
    def pid(self):
        return self.process.pid

    def device_name(self, device):
        return f"tango://127.0.0.1:{self.port}/{device}#dbase=no"

    def proxy(self, device):
        return tango.DeviceProxy(self.device_name(device))

    def start(self):
        self._stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen(self.args, env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=self._stderr, preexec_fn=_die_with_parent)
        deadline = time.monotonic() + READY_TIMEOUT_S
        while True:
            if self.process.poll() is not None:
                raise RuntimeError(f"{' '.join(self.args)} exited with {self.process.returncode}:"
                                   f" {self.stderr()}")
            try:
                self.proxy(BOARD_DEVICE).ping()
                return self
            except tango.DevFailed:
                if time.monotonic() > deadline:
                    self.stop()
                    raise RuntimeError(f"{' '.join(self.args)} did not answer within "
                                       f"{READY_TIMEOUT_S} s: {self.stderr()}")
                time.sleep(0.02)

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


FOUR_AXES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "four_axes.toml")


def four_axes_server(program, sim="mode=realtime", options=()):
    """A server on the four axes of four_axes.toml, its axes at the profile's velocity and
    acceleration when started."""
    return _SettingsServer(program, sim=sim, options=["--profile", FOUR_AXES, *options])


class _SettingsServer(Server):
    def start(self):
        import tomllib
        super().start()
        with open(FOUR_AXES, "rb") as f:
            profile = tomllib.load(f)
        for axis in profile["axis"]:
            proxy = self.proxy(axis_device(axis["number"]))
            proxy.write_attribute("Velocity", float(axis["velocity"]))
            proxy.write_attribute("Acceleration", float(axis["acceleration"]))
        return self
