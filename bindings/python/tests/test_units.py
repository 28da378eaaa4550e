"""The units the docstrings give, measured on the simulated board: a move's acceleration and
cruise velocity from positions read through the binding at known times of the simulator's clock
(fast mode, where time passes only when the test says so).

The documented units: a velocity in counts per second; an acceleration in counts per second per
chip tick, the chip counting 2500 ticks a second, so an acceleration of a is 2500 * a counts/s^2.
"""

import pytest

TICKS_PER_SECOND = 2500


def set_motion(board, velocity, acceleration):
    if board.generation == "c":
        board.set_velocity(1, velocity)
        board.set_acceleration(1, acceleration)
    else:  # the text commands take the same units
        board.command(f"1SV{velocity}")
        board.command(f"1SA{acceleration}")


def position_at(board, sim, start_ms, ms):
    """The actual position read through the binding at start_ms + ms of simulated time."""
    sim.advance_ms(start_ms + ms - sim.now_ms())
    assert sim.now_ms() == start_ms + ms
    return board.position(1)


@pytest.mark.parametrize(
    "velocity, acceleration",
    [
        (5000, 1),  # 2500 counts/s^2: two seconds to cruise
        (20000, 4),  # 10000 counts/s^2
        (80000, 25),  # 62500 counts/s^2
    ],
)
def test_a_move_accelerates_and_cruises_as_documented(board, sim, velocity, acceleration):
    set_motion(board, velocity, acceleration)
    documented_acceleration = TICKS_PER_SECOND * acceleration  # counts/s^2
    ramp_ms = 1000 * velocity / documented_acceleration
    start = sim.now_ms()
    board.move_abs(1, 100_000_000)

    # Three readings a quarter of the ramp apart, all while accelerating: the second difference
    # is a * h^2 for constant acceleration (the servo's lag grows with the velocity, linearly in
    # time, and drops out).
    h_ms = round(ramp_ms / 4)
    p1, p2, p3 = (position_at(board, sim, start, k * h_ms) for k in (1, 2, 3))
    measured_acceleration = (p3 - 2 * p2 + p1) / (h_ms / 1000) ** 2
    assert measured_acceleration == pytest.approx(documented_acceleration, rel=0.02)

    # One second of cruising, well after the ramp.
    cruise_start = round(ramp_ms) + 500
    before = position_at(board, sim, start, cruise_start)
    after = position_at(board, sim, start, cruise_start + 1000)
    assert (after - before) / 1.0 == pytest.approx(velocity, rel=0.01)
    # The library's own measured velocity is in the same unit.
    assert board.generation == "a" or board.velocity(1) == pytest.approx(velocity, rel=0.05)
