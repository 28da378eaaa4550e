"""The board device: its text language with the tools' strictness and the soft limits, waits
bounded below the client's timeout, its status; devices that do not exist; a board that does
not answer."""

import os
import re
import threading
import time

import pytest
import tango

from conftest import STAGE, Server, error_of, errors_of, settle, wait_for

# The server's bound on a wait in Command (its default), below the clients' 3000 ms timeout.
WAIT_BOUND_S = 2.0


def translated(server):
    """The text command lines that reached the library."""
    return [c.split('"')[1] for c in server.trace_calls() if c.startswith("translate(")]


@pytest.fixture(scope="module")
def bare(tmp_path_factory):
    """A server told neither to allow Command nor to load the profile's settings."""
    s = Server(str(tmp_path_factory.mktemp("bare")), "--profile", STAGE, "--sim", "mode=realtime")
    yield s
    s.stop()


def test_command_runs_a_text_command_and_answers_its_report(server):
    board = server.board()
    axis = server.axis(1)
    axis.Position = 1.0
    settle(axis)
    report = board.Command("1TP").strip()
    assert report.startswith("1TP:")
    assert abs(int(report[4:]) - 1000) <= 1


@pytest.mark.parametrize("line, why", [
    ("1MA1.5", "not sent"),        # the library would read 15
    ("12MA100", "not sent"),       # axis 1 at 2100
    ("1MA300000", "soft limit"),   # 300 mm, above 200
    ("0MA-20000", "soft limit"),   # every axis to -20 mm, below -10
    ("1SV200000", "max_velocity"),  # 200 mm/s, above 100
])
def test_command_refuses_what_the_tools_refuse_and_sends_nothing(server, line, why):
    error = error_of(lambda: server.board().Command(line))
    assert error.reason == "TX390_Failed"
    assert why in error.desc
    assert line not in translated(server)


def test_a_wait_in_command_that_ends_answers(server):
    board = server.board()
    board.Command("3MA500")
    started = time.monotonic()
    board.Command("3WS")
    assert time.monotonic() - started < WAIT_BOUND_S
    assert server.axis(3).state() == tango.DevState.ON
    assert abs(server.axis(3).Position - 0.5) <= 0.0011


def test_a_wait_in_command_is_bounded_below_the_client_timeout(server):
    board = server.board()
    assert board.WaitBound == WAIT_BOUND_S * 1000
    axis = server.axis(3)
    axis.Position = 150.0  # 7 s away
    started = time.monotonic()
    error = error_of(lambda: board.Command("3WS"))
    took = time.monotonic() - started
    assert error.reason == "TX390_Failed"
    assert "timed out after 2000 ms" in error.desc
    assert "axis 3 stopped (3ST)" in error.desc
    assert WAIT_BOUND_S * 0.9 < took < WAIT_BOUND_S + 2.0
    # The canceled wait stopped the move it waited for.
    assert settle(axis, timeout=5) == tango.DevState.ON
    assert axis.Position < 100.0
    axis.Position = 0.0
    settle(axis)


def test_a_client_timeout_does_not_leave_the_device_blocked(server):
    axis = server.axis(4)
    axis.Position = 150.0
    impatient = server.device("tx390/board/1", timeout_ms=300)
    started = time.monotonic()
    errors = errors_of(lambda: impatient.Command("4WS"))
    assert "API_DeviceTimedOut" in [e.reason for e in errors], errors
    assert time.monotonic() - started < WAIT_BOUND_S
    # The device answers again once the bound has ended the wait, and the move was stopped.
    board = server.board()
    wait_for(lambda: board.state() == tango.DevState.ON, timeout=WAIT_BOUND_S + 3.0,
             what="the board device answering")
    assert time.monotonic() - started < WAIT_BOUND_S + 3.0
    assert settle(axis, timeout=5) == tango.DevState.ON
    assert axis.Position < 100.0
    axis.Position = 0.0
    settle(axis)


def test_stop_all_stops_every_axis(server):
    axes = [server.axis(n) for n in (3, 4)]
    for a in axes:
        a.Position = 150.0
    wait_for(lambda: all(a.Position > 1.0 for a in axes), what="both moves under way")
    server.board().StopAll()
    for a in axes:
        assert settle(a, timeout=5) == tango.DevState.ON
        assert a.Position < 100.0
        a.Position = 0.0
    for a in axes:
        settle(a)


def test_the_board_attributes(server):
    board = server.board()
    assert board.state() == tango.DevState.ON
    assert board.Generation == "c"
    assert board.Version == os.environ["TX390_VERSION"]
    assert board.Axes == 4
    assert board.CommandEnabled
    assert (board.ErrorStatus, board.ErrorStatusText) == (0, "no error")
    # Ready (bit 7); axis 1's reference input (bit 0) reads 1 at or above 5 mm.
    axis = server.axis(1)
    for position, status in ((0.0, 0x80), (6.0, 0x81)):
        axis.Position = position
        settle(axis)
        assert board.BoardStatus == status
        assert axis.ReferenceSwitch == bool(status & 1)
    assert "reference inputs on: 1" in board.BoardStatusText


def test_command_is_disabled_unless_allowed(bare):
    board = bare.board()
    assert not board.CommandEnabled
    before = len(translated(bare))
    error = error_of(lambda: board.Command("1TP"))
    assert "Command is disabled" in error.desc
    assert translated(bare)[before:] == []


def test_a_move_that_could_never_end_is_refused(bare):
    # Without the profile's settings loaded the board has velocity and acceleration 0.
    axis = bare.axis(1)
    assert axis.Velocity == 0.0
    error = error_of(lambda: setattr(axis, "Position", 5.0))
    assert error.reason == "TX390_Failed"
    assert "Velocity 0" in error.desc
    assert not any(c.startswith("MoveA(") for c in bare.trace_calls())
    assert axis.state() == tango.DevState.ON


def test_without_a_profile_every_axis_is_served_in_counts(tmp_path):
    s = Server(str(tmp_path), "--sim", "mode=realtime;axes=2")
    try:
        assert s.board().Axes == 2
        axis = s.axis(2)
        assert (axis.Unit, axis.CountsPerUnit, axis.AxisName) == ("counts", 1.0, "axis2")
        assert (axis.SoftLimitLow, axis.SoftLimitHigh) == (-2**31, 2**31 - 1)
        axis.Velocity = 50000
        axis.Acceleration = 500000
        axis.Position = 3000
        settle(axis)
        assert abs(axis.Position - 3000) <= 1
        assert "no homing" in error_of(axis.Home).desc
        assert "OBJECT_NOT_EXIST" in str(errors_of(lambda: s.axis(3).state()))
    finally:
        s.stop()


@pytest.mark.parametrize("device", ["tx390/axis/9", "tx390/board/2", "tx390/nothing/1"])
def test_a_device_that_does_not_exist(server, device):
    started = time.monotonic()
    errors = errors_of(lambda: server.device(device).state())
    assert time.monotonic() - started < 2.0
    # The server's ORB answers that it has no such object.
    assert any(e.reason == "API_DeviceNotDefined" or "OBJECT_NOT_EXIST" in e.desc
               for e in errors), errors
    assert server.axis(1).state() in (tango.DevState.ON, tango.DevState.MOVING)


@pytest.mark.parametrize("options, why", [
    (["--sim", "mode=realtime;fault=never_ready"], "The chip is not ready"),
    (["--bus", "none"], "No board answers at base 528"),
], ids=["never ready", "absent"])
def test_a_board_that_does_not_answer_is_a_fault(tmp_path, options, why):
    s = Server(str(tmp_path), "--profile", STAGE, *options)
    try:
        axis = s.axis(1)
        assert axis.state() == tango.DevState.FAULT
        assert axis.status().startswith("The board does not answer: " + why)
        board = s.board()
        assert board.state() == tango.DevState.FAULT
        assert board.status().startswith(why)
    finally:
        s.stop()


def test_a_read_the_board_does_not_answer_fails(tmp_path):
    s = Server(str(tmp_path), "--profile", STAGE, "--sim", "mode=realtime;fault=never_ready")
    try:
        error = error_of(lambda: s.axis(1).Position)
        assert error.reason == "TX390_BoardError"
        # The chip was not ready for the axis's selection (50) or the read (12).
        assert re.search(r"get_pos\(1\): error status (50|12)\b", error.desc), error.desc
    finally:
        s.stop()


def test_two_clients_command_at_once(server):
    results = []

    def client():
        board = server.board()
        for _ in range(20):
            results.append(board.Command("2TP").strip().startswith("2TP:"))

    threads = [threading.Thread(target=client) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=30)
    assert results == [True] * 40
