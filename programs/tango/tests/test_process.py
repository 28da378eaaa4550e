"""The server as a process: where it listens, how it ends, and what a client sees when it dies."""

import os
import signal
import socket
import threading
import time

import pytest
import tango

from conftest import STAGE, Server, error_of, wait_for

# SIGINT and SIGTERM must end the server within this, stopping the axes first.
SHUTDOWN_S = 0.1
# What a loaded test machine may add to it.
SLACK_S = 0.4
TCP_LISTEN = "0A"


@pytest.fixture
def start(tmp_path):
    servers = []

    def starting(*options, **keywords):
        s = Server(str(tmp_path), "--profile", STAGE, "--load-settings", "--allow-command",
                   "--sim", "mode=realtime", *options, **keywords)
        servers.append(s)
        return s

    yield starting
    for s in servers:
        s.stop()


def listening_addresses(pid):
    """The local addresses of the process's listening TCP sockets, from /proc."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[len("socket:["):-1])
    addresses = []
    for table, family in (("tcp", socket.AF_INET), ("tcp6", socket.AF_INET6)):
        with open(f"/proc/{pid}/net/{table}") as f:
            next(f)
            for line in f:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state != TCP_LISTEN or inode not in inodes:
                    continue
                host, port = local.split(":")
                raw = bytes.fromhex(host)
                # /proc writes each 32-bit word of the address in the host's byte order.
                raw = b"".join(raw[i:i + 4][::-1] for i in range(0, len(raw), 4))
                addresses.append((socket.inet_ntop(family, raw), int(port, 16)))
    return addresses


@pytest.mark.parametrize("endpoint", [None, "giop:tcp::{port}"], ids=["--port", "no host"])
def test_every_listening_socket_is_on_loopback(start, endpoint):
    s = start(endpoint=endpoint)
    axis = s.axis(1)
    # The event publisher opens its socket at the first subscription.
    event = axis.subscribe_event("Position", tango.EventType.CHANGE_EVENT, lambda e: None)
    try:
        addresses = listening_addresses(s.process.pid)
        # The ORB's port, the heartbeat's and the events'.
        assert len(addresses) >= 3, addresses
        assert (("127.0.0.1", s.port) in addresses), addresses
        assert all(host == "127.0.0.1" for host, _ in addresses), addresses
    finally:
        axis.unsubscribe_event(event)


def test_a_client_learns_soon_that_the_server_was_killed_during_a_call(start):
    s = start("--wait-bound", "30000")
    axis = s.axis(1)
    axis.Position = 150.0
    board = s.device("tx390/board/1", timeout_ms=40000)
    outcome = {}

    def waiting():
        try:
            board.Command("1WS")
            outcome["error"] = None
        except tango.DevFailed as e:
            outcome["error"] = e.args
        outcome["at"] = time.monotonic()

    caller = threading.Thread(target=waiting)
    caller.start()
    wait_for(lambda: any(c.startswith('translate("1WS"') for c in s.trace_calls()),
             what="the wait under way")
    killed = time.monotonic()
    s.signal(signal.SIGKILL)
    caller.join(timeout=20)
    assert not caller.is_alive()
    assert outcome["error"] is not None
    # The connection lost in the middle of the call, not a timeout.
    reasons = [e.reason for e in outcome["error"]]
    assert "API_DeviceTimedOut" not in reasons, outcome["error"]
    assert any(r in ("API_ServerNotRunning", "API_CommunicationFailed", "API_CorbaException")
               for r in reasons), outcome["error"]
    # The ORB lost the connection, and could not make it again.
    assert any(word in str(outcome["error"]) for word in ("COMM_FAILURE", "TRANSIENT"))
    assert outcome["at"] - killed < 2.0


def ended_calls(server):
    """The library calls in the trace from the last move on."""
    calls = server.trace_calls()
    last_move = max(i for i, c in enumerate(calls) if c.startswith("MoveA(") or "MA" in c)
    return calls[last_move:]


@pytest.mark.parametrize("signo, subscribed", [(signal.SIGTERM, True), (signal.SIGINT, False)],
                         ids=["SIGTERM, a client subscribed", "SIGINT"])
def test_a_signal_during_a_move_stops_every_axis_and_ends_the_server_at_once(start, signo,
                                                                              subscribed):
    s = start()
    axis = s.axis(2)
    if subscribed:
        axis.subscribe_event("Position", tango.EventType.CHANGE_EVENT, lambda e: None)
    axis.Position = 150.0
    wait_for(lambda: axis.Position > 1.0, what="the move under way")
    sent = time.monotonic()
    s.signal(signo)
    s.process.wait(timeout=10)
    took = time.monotonic() - sent
    assert s.process.returncode == 0, s.output()
    assert took < SHUTDOWN_S + SLACK_S, took
    assert any(c.startswith('translate("0ST"') for c in ended_calls(s)), ended_calls(s)


def test_a_signal_during_a_home_ends_its_edge_search_and_the_server_at_once(start):
    s = start()
    axis = s.axis(2)
    axis.Home()  # negative, toward no reference: the search would run for minutes
    wait_for(lambda: axis.Position < -0.5, what="the edge search under way")
    sent = time.monotonic()
    s.signal(signal.SIGTERM)
    s.process.wait(timeout=10)
    assert time.monotonic() - sent < SHUTDOWN_S + SLACK_S
    assert s.process.returncode == 0, s.output()
    calls = s.trace_calls()
    search = max(i for i, c in enumerate(calls) if c.startswith('translate("2FEN"'))
    assert any(c.startswith('translate("0ST"') for c in calls[search:]), calls[search:]


@pytest.mark.parametrize("signo", [signal.SIGTERM, signal.SIGINT])
def test_a_signal_during_a_raw_wait_cancels_it_and_ends_the_server_at_once(start, signo):
    s = start("--wait-bound", "30000")
    s.axis(1).Position = 150.0
    board = s.device("tx390/board/1", timeout_ms=40000)
    outcome = {}

    def waiting():
        try:
            outcome["report"] = board.Command("1WS")
        except tango.DevFailed as e:
            outcome["error"] = e.args[0]

    caller = threading.Thread(target=waiting)
    caller.start()
    wait_for(lambda: any(c.startswith('translate("1WS"') for c in s.trace_calls()),
             what="the wait under way")
    sent = time.monotonic()
    s.signal(signo)
    s.process.wait(timeout=10)
    took = time.monotonic() - sent
    caller.join(timeout=20)
    assert s.process.returncode == 0, s.output()
    assert took < SHUTDOWN_S + SLACK_S, took
    # The wait was canceled, not waited out, and the axes stopped.
    assert "report" not in outcome
    calls = ended_calls(s)
    assert any(c.startswith('translate("0ST"') for c in calls), calls
