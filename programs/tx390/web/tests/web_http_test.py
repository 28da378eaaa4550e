"""tx390 web without a browser: the gate's table of raw requests, the response headers, motion
control, the server's own soft-limit check, the jog's dead-man rule and the shutdown."""

import os
import signal
import socket
import subprocess
import threading

import webtest
from webtest import ServerTest, raw_request, wait_until

# A request of the table: method, target, headers; {port} {token} {other} are filled in ({other}
# a token as long as the real one that is not it). None for the Host: no Host header at all.
GOOD_HOST = "127.0.0.1:{port}"
JSON = "application/json"


def request(method, target, host=GOOD_HOST, headers=(), body=""):
    lines = [f"{method} {target} HTTP/1.1"]
    if host is not None:
        lines.append(f"Host: {host}")
    lines += list(headers)
    if body or method == "POST":
        lines.append(f"Content-Length: {len(body)}")
    lines.append("Connection: close")
    return "\r\n".join(lines) + "\r\n\r\n" + body


def post(target="/api/control/take", content_type=JSON, token="{token}", extra=(),
         host=GOOD_HOST, method="POST"):
    headers = ["X-TX390-Client: gate-test"] + list(extra)
    if token is not None:
        headers.append(f"X-TX390-Token: {token}")
    if content_type is not None:
        headers.append(f"Content-Type: {content_type}")
    return request(method, target, host, headers, "{}")


# (what, request, expected status)
GATE_TABLE = [
    ("the page", request("GET", "/?t={token}"), 200),
    ("the page by localhost", request("GET", "/?t={token}", host="localhost:{port}"), 200),
    ("the page by LOCALHOST", request("GET", "/?t={token}", host="LOCALHOST:{port}"), 200),
    ("an asset", request("GET", "/common.js?t={token}"), 200),
    ("the stream", request("GET", "/events?t={token}&c=gate-test"), 200),
    ("a request", post(), 200),
    ("a request with a charset", post(content_type="application/json; charset=utf-8"), 200),
    ("a request from the page's origin", post(extra=["Origin: http://127.0.0.1:{port}"]), 200),
    ("the page from localhost's origin",
     request("GET", "/?t={token}", headers=["Origin: http://localhost:{port}"]), 200),
    # DNS rebinding: a name of the attacker's that resolves to 127.0.0.1.
    ("a foreign Host", request("GET", "/?t={token}", host="attacker.example:{port}"), 403),
    ("a foreign Host for a request", post(host="attacker.example"), 403),
    ("another port in the Host", request("GET", "/?t={token}", host="127.0.0.1:1"), 403),
    ("a Host without the port", request("GET", "/?t={token}", host="127.0.0.1"), 403),
    ("no Host", request("GET", "/?t={token}", host=None), 403),
    ("two Hosts", request("GET", "/?t={token}", headers=["Host: 127.0.0.1:{port}"]), 403),
    ("a foreign Origin", post(extra=["Origin: http://attacker.example"]), 403),
    ("the null Origin", post(extra=["Origin: null"]), 403),
    ("the page's origin by https", post(extra=["Origin: https://127.0.0.1:{port}"]), 403),
    ("the origin of another port", post(extra=["Origin: http://127.0.0.1:1"]), 403),
    ("a foreign Origin for the stream",
     request("GET", "/events?t={token}&c=x", headers=["Origin: http://attacker.example"]), 403),
    ("the page without the token", request("GET", "/"), 401),
    ("the page with another token", request("GET", "/?t={other}"), 401),
    ("the page with a part of the token", request("GET", "/?t={short}"), 401),
    ("the page with the token and another", request("GET", "/?t={token}&t={other}"), 401),
    ("an asset without the token", request("GET", "/common.js"), 401),
    ("the stream without the token", request("GET", "/events?c=gate-test"), 401),
    ("a request without the token", post(token=None), 401),
    ("a request with another token", post(token="{other}"), 401),
    ("a request with the token in the query only",
     post(target="/api/control/take?t={token}", token=None), 401),
    ("the preflight of a request", request("OPTIONS", "/api/control/take"), 401),
    ("a request as GET", request("GET", "/api/control/take?t={token}"), 405),
    ("a request as PUT", post(method="PUT"), 405),
    ("a request as DELETE", post(method="DELETE"), 405),
    ("the page as POST", post(target="/"), 405),
    ("a request as a form", post(content_type="application/x-www-form-urlencoded"), 415),
    ("a request as text", post(content_type="text/plain"), 415),
    ("a request without a type", post(content_type=None), 415),
    ("nothing there", request("GET", "/no-such-file.js?t={token}"), 404),
    ("no such request", post(target="/api/no-such-request"), 404),
    ("nothing there, without the token", request("GET", "/no-such-file.js"), 401),
]


class GateTest(ServerTest):
    trace = False

    def fill(self, text):
        token = self.server.token
        other = ("0" if token[0] != "0" else "1") + token[1:]
        for key, value in (("port", self.server.port), ("token", token), ("other", other),
                           ("short", token[:-1])):
            text = text.replace("{" + key + "}", str(value))
        return text

    def test_table_of_requests(self):
        for what, text, expected in GATE_TABLE:
            with self.subTest(what):
                self.assertEqual(raw_request(self.server.port, self.fill(text)), expected)

    def test_answers_carry_the_safety_headers_and_no_cookie(self):
        for text in (request("GET", "/?t={token}"), request("GET", "/"), post()):
            with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as sock:
                sock.sendall(self.fill(text).encode())
                head = sock.makefile("rb").read().split(b"\r\n\r\n")[0].decode().lower()
            with self.subTest(text.split("\r\n")[0]):
                self.assertIn("referrer-policy: no-referrer", head)
                self.assertIn("cache-control: no-store", head)
                self.assertRegex(head, r"content-security-policy: default-src 'self'")
                self.assertNotIn("set-cookie", head)
                self.assertNotIn("access-control-allow-origin", head)

    def test_the_token_is_128_random_bits_of_each_run(self):
        self.assertRegex(self.server.token, r"^[0-9a-f]{32}$")
        other = webtest.Server()
        try:
            self.assertNotEqual(other.token, self.server.token)
        finally:
            other.close()

    def test_serves_loopback_only(self):
        # Every address of the machine but the loopback ones is refused.
        addresses = {info[4][0] for info in socket.getaddrinfo(socket.gethostname(), None,
                                                               socket.AF_INET)}
        for address in addresses - {a for a in addresses if a.startswith("127.")}:
            with self.subTest(address), self.assertRaises(OSError):
                socket.create_connection((address, self.server.port), timeout=2).close()
        with open("/proc/net/tcp") as f:
            listening = [line.split() for line in f.read().splitlines()[1:]]
        port = f"{self.server.port:04X}"
        local = [row[1] for row in listening if row[1].endswith(":" + port) and row[3] == "0A"]
        self.assertEqual(local, ["0100007F:" + port])


class StartTest(ServerTest):
    def start(self, port):
        return subprocess.run([os.environ["TX390"], "--bus", "sim", "--sim", "mode=realtime",
                               "web", "--port", str(port)], capture_output=True, text=True,
                              timeout=webtest.TIMEOUT)

    def test_a_port_in_use_is_told(self):
        # Not shared: with SO_REUSEPORT a second server would bind it too and take some of the
        # first one's connections.
        run = self.start(self.server.port)
        self.assertEqual(run.returncode, 4)
        self.assertEqual(run.stdout, "")
        self.assertIn(f"tx390: web: cannot listen on 127.0.0.1 port {self.server.port}",
                      run.stderr)

    def test_the_port_given_is_the_port_served(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        server = webtest.Server(extra_web=["--port", str(port)])
        try:
            self.assertEqual(server.port, port)
            self.assertEqual(raw_request(port, request("GET", f"/?t={server.token}")
                                         .replace("{port}", str(port))), 200)
        finally:
            server.close()


class StreamTest(ServerTest):
    def open_stream(self, client):
        """A stream's status; the socket stays open while the test runs."""
        sock = socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
        self.addCleanup(sock.close)
        sock.sendall((f"GET /events?t={self.server.token}&c={client} HTTP/1.1\r\n"
                      f"Host: 127.0.0.1:{self.server.port}\r\n\r\n").encode())
        return int(sock.makefile("rb").readline().split()[1])

    def test_streams_are_capped_and_requests_still_answered(self):
        statuses = []
        for n in range(40):
            statuses.append(self.open_stream(f"page-{n}"))
            if statuses[-1] != 200:
                break
        self.assertEqual(statuses[-1], 503, "the streams have a cap")
        self.assertGreaterEqual(statuses.count(200), 1)
        # With every stream taken, requests are still answered, several at once.
        answers = []
        threads = [threading.Thread(target=lambda: answers.append(
            self.server.post("/api/console", {"line": "1TP"}, client="page-0")[0]))
            for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(webtest.TIMEOUT)
        self.assertEqual(answers, [200] * 4)

    def test_a_stream_greets_with_the_axes_then_sends_state(self):
        with self.server.stream("greeted") as events:
            stream = iter(events)
            name, hello = next(stream)
            self.assertEqual(name, "hello")
            self.assertEqual([(a["name"], a["unit"]) for a in hello["axes"]],
                             [("x", "mm"), ("phi", "deg"), ("axis 3", "counts"),
                              ("axis 4", "counts")])
            self.assertEqual(hello["axes"][0]["limits"], {"min": -10.0, "max": 50.0})
            name, state = next(stream)
            self.assertEqual(name, "state")
            axis = state["axes"][0]
            # The power-up state: at 0, motion complete and motor on (status 257).
            self.assertEqual((axis["counts"], axis["position"], axis["status"]), (0, 0, 257))
            self.assertEqual({k: axis[k] for k in ("moving", "at_target", "limit_positive",
                                                    "limit_negative", "reference", "amplifier")},
                             {"moving": False, "at_target": True, "limit_positive": False,
                              "limit_negative": False, "reference": False, "amplifier": True})
            self.assertEqual(state["control"], "greeted")


class ControlTest(ServerTest):
    """A test that holds control, with x's moves at `velocity` counts/s, 0.4e6 counts/s^2."""
    trace = True
    velocity = 10000  # 10 mm/s

    def setUp(self):
        super().setUp()
        self.server.take_control()
        self.server.command(f"1SV{self.velocity}")
        self.server.command("1SA160")


class MotionTest(ControlTest):

    def test_a_move_outside_the_soft_limits_is_refused_and_sends_nothing(self):
        self.server.command("1TT")
        for body, limit in (({"axis": 1, "value": 50.5}, "above the soft limit max = 50 mm"),
                            ({"axis": 1, "value": -10.5}, "below the soft limit min = -10 mm"),
                            ({"axis": 1, "value": 60, "mode": "relative"}, "max = 50 mm"),
                            ({"axis": 2, "value": 181}, "max = 180 deg")):
            with self.subTest(body):
                status, answer = self.server.post("/api/move", body)
                self.assertEqual(status, 400)
                self.assertIn(limit, answer["error"])
        self.assertEqual(webtest.moves_in(self.calls_after(r'"1TT"')), [])
        # Within the limits the same request moves.
        status, _ = self.server.post("/api/move", {"axis": 1, "value": 1.5})
        self.assertEqual(status, 200)
        self.assertIn("# call MoveA(1, 1500)", self.calls_after(r'"1TT"'))

    def test_a_jog_faster_than_the_axis_may_go_is_refused(self):
        status, answer = self.server.post("/api/jog/hold", {"axis": 1, "direction": 1,
                                                            "speed": 101})
        self.assertEqual(status, 400)
        self.assertIn("max_velocity = 100 mm/s", answer["error"])
        self.assertFalse(self.server.axis(1)["moving"])

    def test_only_the_page_in_control_moves(self):
        other = "other-page"
        for path, body in (("/api/move", {"axis": 1, "value": 1}),
                           ("/api/jog/hold", {"axis": 1, "direction": 1, "speed": 5}),
                           ("/api/console", {"line": "1MA1000"})):
            with self.subTest(path):
                status, _ = self.server.post(path, body, client=other)
                self.assertEqual(status, 409)
        self.assertEqual(self.server.axis(1)["counts"], 0)
        self.assertEqual(self.server.state()["control"], self.server.client)
        # Taking control over: now the other page is obeyed and the first one is not.
        self.assertEqual(self.server.post("/api/control/take", client=other)[0], 200)
        self.assertEqual(self.server.state()["control"], other)
        self.assertEqual(self.server.post("/api/move", {"axis": 1, "value": 1})[0], 409)
        self.assertEqual(self.server.post("/api/move", {"axis": 1, "value": 1}, client=other)[0], 200)
        # STOP is obeyed from every page.
        self.assertEqual(self.server.post("/api/stop")[0], 200)

    def hold(self, speed=10):
        status, answer = self.server.post("/api/jog/hold", {"axis": 1, "direction": 1,
                                                           "speed": speed})
        self.assertEqual(status, 200, answer)

    def test_a_jog_not_heard_from_stops_by_itself(self):
        self.hold(speed=5)
        wait_until(lambda: self.server.axis(1)["moving"], what="the jog to start")
        # No keep-alive, no release: the server stops it after 250 ms of silence, long before
        # 10 mm (2 s away at 5 mm/s) and the soft limit at 50 mm.
        axis = self.server.settled(1)
        self.assertLess(axis["position"], 10)
        self.assertIsNone(self.server.state()["jogging"])

    def test_a_jog_kept_alive_runs_until_released(self):
        with self.server.held_jog(axis=1, speed=10):
            wait_until(lambda: self.server.axis(1)["moving"], what="the jog to start")
            # Heard every 50 ms: still moving 5 mm later, twice the dead-man's time at 10 mm/s.
            start = self.server.axis(1)["position"]
            wait_until(lambda: self.server.axis(1)["position"] > start + 5, what="5 mm more")
            self.assertTrue(self.server.axis(1)["moving"])
        status, answer = self.server.post("/api/jog/release")
        self.assertEqual((status, answer["released"]), (200, True))
        self.server.settled(1)
        self.assertIn('# call translate("1ST", report)', self.calls_after(r"MoveA\(1, 50000\)"))

    def test_the_page_gone_releases_its_jog(self):
        with self.server.held_jog(axis=1, speed=10):
            wait_until(lambda: self.server.axis(1)["moving"], what="the jog to start")
            # The page's stream ends (a closed tab): the jog ends, and the holds the page goes
            # on sending start nothing (with its stream it lost control).
            self.server.unwatch()
            with webtest.Watcher(self.server, "observer") as watcher:
                wait_until(lambda: not next(a for a in watcher.fresh()["axes"]
                                            if a["number"] == 1)["moving"],
                           what="the jog to stop")

    def test_taking_control_over_ends_the_jog_of_the_page_that_held_it(self):
        with self.server.held_jog(axis=1, speed=10):
            wait_until(lambda: self.server.axis(1)["moving"], what="the jog to start")
            status, answer = self.server.post("/api/control/take", client="other")
            self.assertEqual((status, answer["ended_jog"]), (200, True))
            self.server.settled(1)
            self.assertIsNone(self.server.state()["jogging"])

    def test_a_jog_gives_the_axis_its_velocity_back(self):
        self.hold(speed=20)
        wait_until(lambda: self.server.axis(1)["moving"], what="the jog to start")
        self.server.post("/api/jog/release")
        self.server.settled(1)
        wait_until(lambda: self.server.command("1TY") == "1TY:10000",
                   what="the velocity setting of before the jog")

    def test_a_step_moves_by_the_step(self):
        self.server.settled(1)
        before = self.server.axis(1)["counts"]
        self.assertEqual(self.server.post("/api/move", {"axis": 1, "value": 2.5,
                                                        "mode": "relative"})[0], 200)
        wait_until(lambda: self.server.axis(1)["moving"] or
                   abs(self.server.axis(1)["counts"] - before - 2500) <= 2, what="the step")
        after = self.server.settled(1)["counts"]
        self.assertLessEqual(abs(after - before - 2500), 2)

    def test_a_console_line_longer_than_the_shell_takes_is_refused(self):
        status, answer = self.server.post("/api/console", {"line": "1TP" + " " * 5000})
        self.assertEqual(status, 400)
        self.assertIn("longer than 4096 characters", answer["error"])

    def test_console_failures_say_why(self):
        for line, error in (("1XY", "Command not found"), ("1MA1.5", "not sent: a '.'"),
                            ("1MA60000", "above the soft limit max = 50 mm")):
            with self.subTest(line):
                status, answer = self.server.post("/api/console", {"line": line})
                self.assertEqual(status, 200)
                self.assertTrue(answer["failed"])
                self.assertIn(error, answer["error"] + answer["report"])


class ShutdownTest(ControlTest):
    velocity = 1000  # 1 mm/s: a move to 40 mm would take 40 s

    def test_sigint_during_a_wait(self):
        self.server.command("1MA40000")
        answers = []
        waiting = threading.Thread(
            target=lambda: answers.append(self.server.post("/api/console", {"line": "1WS"})))
        waiting.start()
        wait_until(lambda: any('"1WS"' in line for line in self.trace_lines()),
                   what="the wait to begin")
        self.assertEqual(self.end_server(), 130)
        waiting.join(webtest.TIMEOUT)
        self.assertFalse(waiting.is_alive(), "the wait's request got an answer")
        self.assertIn('# call translate("1ST", report)', self.calls_after('"1WS"'))

    def test_sigint_during_a_held_jog(self):
        with self.server.held_jog(axis=1, speed=5):
            wait_until(lambda: self.server.axis(1)["moving"], what="the jog to start")
            self.assertEqual(self.end_server(), 130)
        self.assertIn('# call translate("1ST", report)',
                      self.calls_after(r"^# call MoveA\(1, 50000\)$"))

    def test_sigterm_ends_it_too(self):
        self.server.command("1MA40000")
        self.assertEqual(self.end_server(signal.SIGTERM), 143)
        self.assertIn('# call translate("1ST", report)', self.calls_after('"1MA40000"'))


if __name__ == "__main__":
    webtest.main()
