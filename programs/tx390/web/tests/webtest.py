"""What the web console's tests share: a `tx390 web` of their own on the simulated board in real
time (port 0, its URL read from its first line, dying with the test), requests to it as the
page makes them, raw HTTP for the gate, and a headless Chromium with a profile of its own.

The program is TX390 in the environment; the browser's profile goes under TMPDIR, which CTest
points into the build tree and empties before the tests (a test killed on its timeout leaves
its profile behind)."""

import contextlib
import http.client
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support"))
import child_process  # noqa: E402
STAGE = os.path.join(HERE, "stage.toml")
VIEWPORT = (1280, 760)
# Generous: the tests share a noisy machine with others.
TIMEOUT = 20.0

# CTest's TMPDIR is emptied (removed) before the tests.
if os.environ.get("TMPDIR"):
    os.makedirs(os.environ["TMPDIR"], exist_ok=True)


def moves_in(calls):
    """The trace's call lines that send a move: the move exports, or a text command MA, MR
    or GH."""
    return [c for c in calls if re.search(r'MoveA|MoveR|Vector|"\d?(MA|MR|GH)', c)]


def wait_until(condition, timeout=TIMEOUT, what="the condition"):
    """Polls condition() until it answers something true, which is returned."""
    return child_process.wait_for(condition, timeout, what, interval=0.01)


class Server:
    """tx390 web on the simulated board; close() ends it with SIGINT."""

    def __init__(self, profile=STAGE, sim="mode=realtime", trace=None, extra_web=()):
        program = os.environ["TX390"]
        args = [program, "--bus", "sim", "--sim", sim]
        if profile:
            args += ["--profile", profile]
        if trace:
            args += ["--trace", trace]
        args += ["web"] + list(extra_web)
        # The options set the library's environment; nothing comes from the test's own.
        env = {k: v for k, v in os.environ.items()
               if k not in ("TX390_BUS", "TX390_SIM", "TX390_TRACE")}
        parent = os.getpid()
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=env, preexec_fn=child_process.dying_with(parent, signal.SIGKILL))
        self.url = self._first_line()
        parts = urllib.parse.urlsplit(self.url)
        self.port = parts.port
        self.token = urllib.parse.parse_qs(parts.query)["t"][0]
        self.client = "test-" + uuid.uuid4().hex
        self.watcher = None

    def _first_line(self):
        ready, _, _ = select.select([self.process.stdout], [], [], TIMEOUT)
        if not ready:
            self.process.kill()
            raise AssertionError("tx390 web printed no URL")
        line = self.process.stdout.readline().decode().strip()
        if not line.startswith("http://127.0.0.1:"):
            self.process.kill()
            raise AssertionError(f"tx390 web printed {line!r}, then "
                                 f"{self.process.stderr.read().decode()!r}")
        return line

    def post(self, path, body=None, client=None, timeout=TIMEOUT):
        """A POST as the page makes it: (status, answer as JSON)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request("POST", path, json.dumps(body or {}), {
                "Host": f"127.0.0.1:{self.port}", "Content-Type": "application/json",
                "X-TX390-Token": self.token, "X-TX390-Client": client or self.client})
            response = connection.getresponse()
            return response.status, json.loads(response.read() or b"{}")
        finally:
            connection.close()

    def command(self, line):
        """A console line; its report. Fails the test when the command fails."""
        status, answer = self.post("/api/console", {"line": line})
        if status != 200 or answer["failed"]:
            raise AssertionError(f"{line}: {status} {answer}")
        return answer["report"]

    def take_control(self):
        """Takes control as a page does: with its stream open (watch()), so that no page that
        opens later takes it over."""
        self.watch()
        status, _ = self.post("/api/control/take")
        assert status == 200

    def watch(self):
        """Opens this client's stream, as its page would, and keeps its newest state event."""
        if self.watcher is None:
            self.watcher = Watcher(self, self.client)
        return self.watcher

    def unwatch(self):
        """Closes this client's stream: the server takes that for the page gone. Returns once
        the server has seen it (it sees a closed stream at a write), so that a page opened
        next finds control free."""
        if self.watcher is None:
            return
        self.watcher.close()
        self.watcher = None
        if self.process.poll() is None:
            wait_until(lambda: self.post("/api/control")[1].get("control") != self.client,
                       what="the server to see the stream closed")

    def state(self):
        """A state event sampled after this call."""
        return self.watch().fresh()

    def axis(self, number):
        return next(a for a in self.state()["axes"] if a["number"] == number)

    def settled(self, number):
        """Waits until the axis is at rest; its state then."""
        return wait_until(lambda: (lambda a: not a["moving"] and a)(self.axis(number)),
                          what=f"axis {number} at rest")

    @contextlib.contextmanager
    def held_jog(self, axis, speed, direction=1):
        """Holds a jog as the page does while its button is down: the hold repeated every 50 ms
        on a thread, until the block ends or the server goes."""
        done = threading.Event()

        def repeat():
            while not done.is_set():
                try:
                    self.post("/api/jog/hold", {"axis": axis, "direction": direction,
                                                "speed": speed}, timeout=2)
                except OSError:
                    return
                done.wait(0.05)
        thread = threading.Thread(target=repeat)
        thread.start()
        try:
            yield
        finally:
            done.set()
            thread.join()

    def stream(self, client=None):
        return EventStream(self, client or "stream-" + uuid.uuid4().hex)

    def close(self, sig=signal.SIGINT):
        """Ends the server with sig; its exit status."""
        self.unwatch()
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(TIMEOUT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
            self.process.stdout.close()
            self.process.stderr.close()


class EventStream:
    """The event stream as (event name, data) pairs."""

    def __init__(self, server, client):
        self.sock = socket.create_connection(("127.0.0.1", server.port), timeout=TIMEOUT)
        self.sock.sendall((f"GET /events?t={server.token}&c={client} HTTP/1.1\r\n"
                           f"Host: 127.0.0.1:{server.port}\r\n\r\n").encode())
        self.file = self.sock.makefile("rb")
        status = self.file.readline()
        assert b" 200 " in status, status
        while self.file.readline() not in (b"\r\n", b""):
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.file.close()
        self.sock.close()

    def __iter__(self):
        # Chunked: a size line, the chunk, a blank line; events are split on blank lines.
        buffer = b""
        while True:
            size = self.file.readline()
            if not size:
                return
            n = int(size.strip() or b"0", 16)
            if n == 0:
                return
            buffer += self.file.read(n)
            self.file.readline()
            while b"\n\n" in buffer:
                block, buffer = buffer.split(b"\n\n", 1)
                name, data = "message", ""
                for line in block.decode().split("\n"):
                    if line.startswith("event: "):
                        name = line[7:]
                    elif line.startswith("data: "):
                        data = line[6:]
                yield name, json.loads(data)


class Watcher:
    """A stream read on a thread of its own; fresh() answers a state newer than the call."""

    def __init__(self, server, client):
        self.stream = EventStream(server, client)
        self.condition = threading.Condition()
        self.count = 0
        self.latest = None
        self.ended = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        try:
            for name, data in self.stream:
                if name == "state":
                    with self.condition:
                        self.count += 1
                        self.latest = data
                        self.condition.notify_all()
        except (OSError, ValueError):
            pass
        with self.condition:
            self.ended = True
            self.condition.notify_all()

    def fresh(self):
        with self.condition:
            # One event may have been sampled before the call: the second one after it was not.
            wanted = self.count + 2
            if not self.condition.wait_for(lambda: self.count >= wanted or self.ended, TIMEOUT):
                raise AssertionError("no state event came")
            if self.count < wanted:
                raise AssertionError("the stream ended")
            return self.latest

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.stream.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.thread.join(TIMEOUT)
        self.stream.close()


def raw_request(port, text, timeout=TIMEOUT):
    """Sends text (a whole HTTP request) as it is; the status of the answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
        sock.sendall(text.encode())
        answer = sock.makefile("rb").readline().decode()
    return int(answer.split()[1])


def browser(tmpdir):
    """Headless Chromium on its own profile in tmpdir, with the test viewport."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_argument("--disable-dev-shm-usage")
    options.add_argument("--disable-gpu")
    options.add_argument("--user-data-dir=" + tmpdir)
    options.add_argument(f"--window-size={VIEWPORT[0]},{VIEWPORT[1] + 200}")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": VIEWPORT[0], "height": VIEWPORT[1], "deviceScaleFactor": 1, "mobile": False})
    return driver


class ServerTest(unittest.TestCase):
    """A test with its own server (self.server), ended when the test ends, passed or not."""

    profile = STAGE
    profile_text = None  # a profile of the test's own, written into its folder
    trace = False

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="web-")
        # Last of the cleanups: after the browser and the server have ended.
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.trace_path = os.path.join(self.tmp, "bus.trace") if self.trace else None
        profile = self.profile
        if self.profile_text:
            profile = os.path.join(self.tmp, "stage.toml")
            with open(profile, "w") as f:
                f.write(self.profile_text)
        self.server = Server(profile=profile, trace=self.trace_path)
        self.addCleanup(self.server.close)

    def trace_lines(self):
        with open(self.trace_path) as f:
            return f.read().splitlines()

    def calls_after(self, mark):
        """The bus trace's call lines after the last one that matches the expression mark."""
        calls = [line for line in self.trace_lines() if line.startswith("# call ")]
        last = max(i for i, line in enumerate(calls) if re.search(mark, line))
        return calls[last + 1:]

    def end_server(self, sig=signal.SIGINT):
        """Ends the server with sig, printing how long it took; its exit status."""
        start = time.monotonic()
        status = self.server.close(sig)
        print(f"\nexit after {sig.name}: {(time.monotonic() - start) * 1000:.1f} ms")
        self.assertIsNotNone(self.server.process.poll(), "the process is gone")
        return status


class BrowserTest(ServerTest):
    """A server and a browser on its page (self.driver)."""

    def setUp(self):
        super().setUp()
        self.driver = browser(os.path.join(self.tmp, "profile"))
        self.addCleanup(self.driver.quit)

    def open_page(self):
        """Loads the page and waits for the first readout; the time it took, in s."""
        start = time.monotonic()
        self.driver.get(self.server.url)
        self.wait_text("counts-1", lambda text: text.lstrip("-").isdigit())
        return time.monotonic() - start

    def element(self, id_):
        return self.driver.find_element("id", id_)

    def text(self, id_):
        return self.element(id_).text

    def wait_text(self, id_, accept, what=None):
        from selenium.common.exceptions import NoSuchElementException

        def shown():
            try:
                text = self.text(id_)
            except NoSuchElementException:  # the page builds its rows from the first event
                return None
            return accept(text) and (text or True)
        return wait_until(shown, what=what or f"#{id_} to show what the test waits for")

    def counts(self, axis):
        return int(self.text(f"counts-{axis}"))

    def bit(self, axis, name):
        span = self.driver.find_element("css selector", f"#bits-{axis} [data-bit={name}]")
        return "set" in span.get_attribute("class").split()


def main():
    unittest.main(verbosity=2)
