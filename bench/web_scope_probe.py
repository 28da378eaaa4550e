#!/usr/bin/python3
"""Whether the scope of tx390 web captures at 1 kHz for four axes on the simulated board in real
time without losing a sample: a tx390 web of its own, one client reading the event stream as a
page does, a free-running capture of SECONDS at a 1 ms interval; the samples that reached the
client counted against the time they span, their sequence numbers checked for gaps, the
intervals later than 1 ms counted, and the server's CPU over the capture.

    /usr/bin/python3 bench/web_scope_probe.py out/default/bin/tx390 [SECONDS] [RUNS]

A measurement, not a test: it prints the figures and asserts nothing."""

import http.client
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "programs", "tx390", "web", "tests"))
from web_stream_probe import cpu_seconds, start  # noqa: E402  (beside this file)
from webtest import EventStream  # noqa: E402


class Server:
    """What EventStream needs of a server, and a POST."""

    def __init__(self, port, token):
        self.port, self.token = port, token

    def post(self, path, body):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        connection.request("POST", path, json.dumps(body), {
            "Host": f"127.0.0.1:{self.port}", "Content-Type": "application/json",
            "X-TX390-Token": self.token, "X-TX390-Client": "probe"})
        answer = json.loads(connection.getresponse().read())
        connection.close()
        return answer


def capture(server, seconds, run):
    """Run number run's capture as the stream delivered it: (seq, time_ms) of every sample, and
    the events. (The server numbers its runs from 1; this probe is its only client.)"""
    samples, events, done = [], [0], threading.Event()
    stream = EventStream(server, "probe")

    def read():
        try:
            for name, data in stream:
                if name != "scope" or data["run"] != run or data["state"] == "armed":
                    continue
                events[0] += 1
                if data["first"] != len(samples):
                    print(f"  a batch starts at {data['first']}, {len(samples)} samples had come")
                samples.extend(zip(data["samples"]["seq"], data["samples"]["time_ms"]))
                if data["state"] == "complete":
                    done.set()
                    return
        except (OSError, ValueError):
            done.set()
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    server.post("/api/scope/start", {"axes": [1, 2, 3, 4], "interval_ms": 1,
                                     "window_ms": seconds * 1000, "trigger": {"kind": "now"}})
    done.wait(seconds * 3 + 10)
    stream.close()
    return samples, events[0]


def main():
    program = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    process, _, port, token = start(program)
    server = Server(port, token)
    try:
        time.sleep(0.5)  # past the start-up
        for run in range(1, runs + 1):
            before, wall = cpu_seconds(process.pid), time.monotonic()
            samples, events = capture(server, seconds, run)
            used, elapsed = cpu_seconds(process.pid) - before, time.monotonic() - wall
            seqs = [s for s, _ in samples]
            times = [t for _, t in samples]
            lost = sum(b - a - 1 for a, b in zip(seqs, seqs[1:]))
            intervals = [b - a for a, b in zip(times, times[1:])]
            span = times[-1] - times[0] if times else 0
            print(f"run {run}: {len(samples)} samples of 4 axes over {span} ms of sample time "
                  f"({len(samples) / (span / 1000) if span else 0:.1f} Hz) in {events} events; "
                  f"lost (sequence gaps) {lost}; intervals over 1 ms {sum(i > 1 for i in intervals)}, "
                  f"longest {max(intervals) if intervals else 0} ms; "
                  f"server CPU {100 * used / elapsed:.1f} % of one core")
    finally:
        process.terminate()
        process.wait()


if __name__ == "__main__":
    main()
