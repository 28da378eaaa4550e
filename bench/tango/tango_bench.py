#!/usr/bin/python3
"""Measures tx390-tango on the simulated board in real time, on loopback (figures, no verdict):

  read    the round trip of a Position read: median and spread over N reads from one client
  events  change events of Position during moves of all four axes, per axis and second, and the
          server's CPU time over the same window as a share of one core (/proc/PID/stat); then
          the reads' round trip while the moves and their events go on

    /usr/bin/python3 bench/tango/tango_bench.py out/default/bin/tx390-tango [--reads 1000]
                     [--seconds 5]
"""

import argparse
import os
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "programs", "tango", "tests"))
from launch import stage_server  # noqa: E402  (the tests' server)

AXES = (1, 2, 3, 4)


def measure_reads(server, reads):
    axis = server.axis(1)
    for _ in range(50):  # connection, first-call set-up
        axis.read_attribute("Position")
    return round_trips(axis, reads)


def round_trips(axis, reads):
    """Median and spread of the round trips of reads Position reads of one proxy."""
    times = []
    for _ in range(reads):
        start = time.perf_counter()
        axis.read_attribute("Position")
        times.append(time.perf_counter() - start)
    times.sort()
    ms = [t * 1000 for t in times]
    return {
        "reads": reads,
        "median_ms": statistics.median(ms),
        "p10_ms": ms[len(ms) // 10],
        "p90_ms": ms[len(ms) * 9 // 10],
        "p99_ms": ms[len(ms) * 99 // 100],
        "max_ms": ms[-1],
    }


def cpu_seconds(pid):
    """utime + stime of the process, in seconds (fields 14 and 15 of /proc/PID/stat)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is the state, field 3 of the file; utime and stime are fields 14 and 15.
    ticks = int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    """The process's CPU time over the next seconds, as a share of one core."""
    before, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - start)


def measure_events(server, seconds):
    import tango
    proxies = {a: server.axis(a) for a in AXES}
    counts = {a: 0 for a in AXES}
    window = {"open": False}
    lock = threading.Lock()

    def counter(axis):
        def on_event(event):
            if event.err or not window["open"]:
                return
            with lock:
                counts[axis] += 1
        return on_event

    pid = server.process.pid
    at_rest_unheard = cpu_share(pid, seconds)
    # Long moves: every axis to its upper soft limit, slowly enough to outlast the window.
    for a, proxy in proxies.items():
        high = proxy.read_attribute("SoftLimitHigh").value
        span = high - proxy.read_attribute("Position").value
        proxy.write_attribute("Velocity", span / (seconds + 3))
        proxy.write_attribute("Position", high)
    ids = {a: p.subscribe_event("Position", tango.EventType.CHANGE_EVENT, counter(a))
           for a, p in proxies.items()}
    time.sleep(0.5)  # past the subscription's first event
    cpu_before = cpu_seconds(pid)
    wall_before = time.monotonic()
    window["open"] = True
    time.sleep(seconds)
    window["open"] = False
    wall = time.monotonic() - wall_before
    cpu = cpu_seconds(pid) - cpu_before
    # Reads while the four axes move and their events flow (the moves outlast the window).
    reads_meanwhile = round_trips(proxies[1], 1000)
    still_moving = all(p.read_attribute("Moving").value for p in proxies.values())
    for a, p in proxies.items():
        p.unsubscribe_event(ids[a])
        p.command_inout("Stop")
    # The same window at rest after the subscriptions: Tango keeps an axis subscribed for a
    # while after a client lets go, and the server reads it on.
    time.sleep(0.5)
    at_rest_heard = cpu_share(pid, seconds)
    return {
        "seconds": round(wall, 2),
        "events_per_s": {a: round(counts[a] / wall, 1) for a in AXES},
        "moving_throughout": still_moving,
        "position_read_while_moving": reads_meanwhile,
        "server_cpu_percent_moving": round(100 * cpu / wall, 2),
        "server_cpu_percent_at_rest_never_subscribed": round(100 * at_rest_unheard, 2),
        "server_cpu_percent_at_rest_after_subscriptions": round(100 * at_rest_heard, 2),
    }


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("server", help="the tx390-tango program")
    parser.add_argument("--reads", type=int, default=1000)
    parser.add_argument("--seconds", type=float, default=5.0)
    args = parser.parse_args(argv)
    with tempfile.TemporaryDirectory() as scratch, stage_server(args.server, scratch) as server:
        print("read:", measure_reads(server, args.reads))
        print("events:", measure_events(server, args.seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
