"""The axis devices: moves in the profile's unit, the soft limits, stops, home, states, events,
several clients and threads at once."""

import re
import subprocess
import sys
import threading
import time

import pytest
import tango

from conftest import COUNTS_PER_MM, STAGE, Server, error_of, settle, wait_for

# One count, and the rounding of its decimal.
ONE_COUNT = 1.0001 / COUNTS_PER_MM
# Queries that write nothing: the event thread's, and the reads of settings (the target that a
# relative move goes from).
READ_ONLY_CALL = re.compile(r'(get_pos|get_stat|moving|get_ErrorStatus|get_BoardStatus)\(|'
                            r'translate\("[1-4]T[TPYL]"')


def counts_of(server, axis):
    """The axis's actual position in counts, read through the text language (TP)."""
    report = server.board().Command(f"{axis}TP").strip()
    assert report.startswith(f"{axis}TP:"), report
    return int(report.split(":")[1])


def test_a_position_write_moves_in_the_unit_and_ends_at_rest_on_the_target(server):
    axis = server.axis(1)
    axis.Position = 2.5
    # The write returns at once, with the move under way.
    assert axis.state() == tango.DevState.MOVING
    assert axis.Moving
    assert settle(axis) == tango.DevState.ON
    assert axis.Position == pytest.approx(2.5, abs=ONE_COUNT)
    # 2.5 mm of 1000 counts each, as the board counts them.
    assert abs(counts_of(server, 1) - 2500) <= 1
    assert "MoveA(1, 2500)" in server.trace_calls()
    assert axis.Target == pytest.approx(2.5)
    assert not axis.Moving


def test_a_relative_move_goes_from_the_target(server):
    axis = server.axis(3)
    axis.Position = 1.0
    settle(axis)
    axis.MoveRelative(-0.75)
    settle(axis)
    assert axis.Position == pytest.approx(0.25, abs=ONE_COUNT)


@pytest.mark.parametrize("write", [
    pytest.param(lambda a: setattr(a, "Position", 200.001), id="above SoftLimitHigh"),
    pytest.param(lambda a: setattr(a, "Position", -10.5), id="below SoftLimitLow"),
    pytest.param(lambda a: a.MoveRelative(500.0), id="relative beyond"),
    pytest.param(lambda a: setattr(a, "Velocity", 100.5), id="velocity above max"),
    pytest.param(lambda a: setattr(a, "Acceleration", 2000.0), id="acceleration above max"),
    pytest.param(lambda a: a.SetPosition(250.0), id="position defined outside"),
])
def test_what_the_profile_refuses_sends_nothing(server, write):
    axis = server.axis(4)
    assert (axis.SoftLimitLow, axis.SoftLimitHigh) == (-10.0, 200.0)
    before = len(server.trace_calls())
    error = error_of(lambda: write(axis))
    assert error.reason == "TX390_Refused"
    assert "axis w (4)" in error.desc
    # The event thread's reads go on; nothing else reaches the bus.
    after = server.trace_calls()[before:]
    assert all(READ_ONLY_CALL.match(call) for call in after), after
    assert axis.state() == tango.DevState.ON


def test_the_profile_s_unit_and_scale_are_attributes(server):
    axis = server.axis(1)
    assert (axis.Unit, axis.CountsPerUnit, axis.AxisName, axis.AxisNumber) == ("mm", 1000.0, "x", 1)
    # The settings loaded from the profile, read back from the chip, and the set points a
    # client shows from the start.
    assert axis.Velocity == pytest.approx(20.0)
    assert axis.Acceleration == pytest.approx(500.0)
    assert server.axis(3).read_attribute("Velocity").w_value == pytest.approx(20.0)
    attribute = axis.get_attribute_config("Position")
    assert attribute.writable == tango.AttrWriteType.READ_WRITE
    units = {name: axis.get_attribute_config(name).unit
             for name in ("Position", "SoftLimitHigh", "Velocity", "Acceleration")}
    assert units == {"Position": "mm", "SoftLimitHigh": "mm", "Velocity": "mm/s",
                     "Acceleration": "mm/s^2"}


def test_settings_and_gains_written_are_read_back(server):
    axis = server.axis(4)
    axis.Velocity = 12.5
    axis.ProportionalGain = 321
    axis.DerivativeGain = 654
    assert axis.Velocity == pytest.approx(12.5)
    assert (axis.ProportionalGain, axis.DerivativeGain) == (321, 654)
    assert "1DP321" not in server.trace_calls()  # axis 4's own, not another's
    assert any(c.startswith('translate("4DP321"') for c in server.trace_calls())
    assert error_of(lambda: setattr(axis, "IntegralGain", 70000)).reason == "TX390_Refused"
    axis.Velocity = 20.0


@pytest.mark.parametrize("command", ["Stop", "Abort"])
def test_a_long_move_ends_early_on(server, command):
    axis = server.axis(3)
    axis.Position = 150.0  # 7.5 s at 20 mm/s
    wait_for(lambda: axis.Position > 1.0, what="the move under way")
    axis.command_inout(command)
    assert settle(axis, timeout=5) == tango.DevState.ON
    stopped = axis.Position
    assert 1.0 < stopped < 100.0
    time.sleep(0.2)  # at rest means it stays there
    assert axis.Position == pytest.approx(stopped, abs=ONE_COUNT)
    axis.Position = 0.0
    settle(axis)


def test_home_finds_the_reference_edge_and_stands_at_the_offset(server):
    axis = server.axis(1)
    axis.Position = 0.0
    settle(axis)
    started = time.monotonic()
    axis.Home()
    assert time.monotonic() - started < 1.0  # it returns at once
    assert axis.state() == tango.DevState.MOVING
    assert settle(axis, timeout=20) == tango.DevState.ON
    # The simulated reference switch of axis 1 is at 5000 counts; the profile's offset 1.5 mm.
    assert axis.Position == pytest.approx(5.0 + 1.5, abs=0.05)
    assert "Homed: the reference edge is at 5" in axis.status()
    assert axis.ReferenceSwitch  # standing above the switch's edge


def test_stop_ends_a_home(server):
    axis = server.axis(2)
    axis.Position = 0.0
    settle(axis)
    axis.Home()  # negative, away from a switch that is never met
    wait_for(lambda: axis.Position < -0.5, what="the edge search under way")
    axis.Stop()
    assert settle(axis, timeout=5) == tango.DevState.ON
    assert "Home canceled" in axis.status()
    axis.Position = 0.0
    settle(axis)


def test_home_needs_the_profile_s_homing(server):
    error = error_of(lambda: server.axis(3).Home())
    assert error.reason == "TX390_Failed"
    assert "no homing in its profile" in error.desc
    assert server.axis(3).state() == tango.DevState.ON


def test_set_position_defines_where_the_axis_stands_and_moves_nothing(server):
    axis = server.axis(3)
    axis.Position = 1.0
    settle(axis)
    axis.SetPosition(10.0)
    assert axis.Position == pytest.approx(10.0, abs=ONE_COUNT)
    assert axis.state() == tango.DevState.ON
    assert 'translate("3SAP10000", report)' in server.trace_calls()
    axis.Position = 12.0
    wait_for(lambda: axis.Position > 10.1, what="the move under way")
    error = error_of(lambda: axis.SetPosition(0.0))
    assert "is moving" in error.desc
    settle(axis)
    axis.SetPosition(0.0)
    assert axis.Position == pytest.approx(0.0, abs=ONE_COUNT)


def test_a_limit_switch_raises_the_alarm_until_a_move_away(server):
    axis = server.axis(2)
    axis.Position = 35.0  # beyond the simulated switch at 30 mm
    assert settle(axis, timeout=10) == tango.DevState.ALARM
    assert axis.PositiveLimit and not axis.NegativeLimit
    assert "positive limit switch" in axis.status()
    assert axis.Position == pytest.approx(30.0, abs=0.1)
    axis.Position = 0.0
    assert settle(axis, timeout=10) == tango.DevState.ON
    assert not axis.PositiveLimit


def test_four_axes_move_from_four_threads(server):
    targets = {1: 3.0, 2: -2.0, 3: 4.5, 4: 1.25}
    failures = []

    def move(number):
        try:
            axis = server.axis(number)
            axis.Position = targets[number]
            settle(axis)
            if abs(axis.Position - targets[number]) > ONE_COUNT:
                failures.append((number, axis.Position))
        except Exception as e:  # noqa: BLE001 - reported below
            failures.append((number, e))

    threads = [threading.Thread(target=move, args=(n,)) for n in targets]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=30)
    assert failures == []
    for n, target in targets.items():
        assert abs(counts_of(server, n) - target * COUNTS_PER_MM) <= 1


CLIENT = """
import sys, warnings
warnings.simplefilter("ignore", DeprecationWarning)
import tango
axis = tango.DeviceProxy(sys.argv[1])
for _ in range(300):
    p = axis.Position
    s = axis.state()
print("done", p)
"""


def test_two_clients_at_once(server):
    other = subprocess.Popen([sys.executable, "-c", CLIENT, server.name("tx390/axis/3")],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    axis = server.axis(3)
    axis.Position = 2.0
    while other.poll() is None:
        axis.Position  # noqa: B018 - reads while the other client reads
    out, err = other.communicate()
    assert other.returncode == 0, err
    assert out.startswith("done")
    settle(axis)
    assert axis.Position == pytest.approx(2.0, abs=ONE_COUNT)


def changes(events):
    """The values of events, each repeat in a row left out."""
    values = []
    for _, v in events:
        if not values or values[-1] != v:
            values.append(v)
    return values


def test_change_events_during_a_move(server):
    axis = server.axis(4)
    axis.Position = 0.0
    settle(axis)
    events = {"position": [], "state": [], "moving": []}

    def on_event(event):
        if not event.err:
            name = event.attr_name.split("#")[0].rsplit("/", 1)[-1].lower()
            events[name].append((time.monotonic(), event.attr_value.value))

    ids = [axis.subscribe_event(name, tango.EventType.CHANGE_EVENT, on_event) for name in events]
    try:
        axis.Position = 20.0  # 1 s at 20 mm/s, and the ramps
        settle(axis)
        wait_for(lambda: events["state"] and events["state"][-1][1] == tango.DevState.ON,
                 what="the state's event of rest")
    finally:
        for i in ids:
            axis.unsubscribe_event(i)
    # A value may come twice (the subscription's own read, then the push).
    assert changes(events["state"])[-2:] == [tango.DevState.MOVING, tango.DevState.ON]
    assert changes(events["moving"])[-2:] == [True, False]
    began = next(t for t, v in events["state"] if v == tango.DevState.MOVING)
    ended = events["state"][-1][0]
    during = [v for t, v in events["position"] if began <= t <= ended]
    assert len(during) >= 10 * (ended - began), (len(during), ended - began)
    assert during == sorted(during)  # a move in one direction
    assert events["position"][-1][1] == pytest.approx(20.0, abs=ONE_COUNT)


def test_a_position_read_is_one_get_pos_and_nothing_more(tmp_path):
    # Without change events nothing else reads the board.
    s = Server(str(tmp_path), "--profile", STAGE, "--load-settings", "--sim", "mode=realtime",
               "--event-period", "0")
    try:
        axis = s.axis(2)
        # Away from 0, which is also what a failed read answers, and then costs the error
        # status's read too.
        axis.Position = 1.0
        settle(axis)
        before = len(s.trace_calls())
        for _ in range(25):
            axis.Position  # noqa: B018
        assert s.trace_calls()[before:] == ["get_pos(2)"] * 25
    finally:
        s.stop()
