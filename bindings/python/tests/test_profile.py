"""The stage profile: the schema table and the axes' checks that the C++ library's tests run on
the same files (tests/profiles, examples/stage.toml), and Board(profile=...) on the simulated
board, where a refused move sends nothing."""

import glob
import math
import os

import pytest

from simboard import SOURCE_ROOT, run_python

import tx390
from tx390.profile import LimitError, ProfileError, load_profile, parse_profile

PROFILES = os.path.join(SOURCE_ROOT, "tests", "profiles")
EXAMPLE = os.path.join(SOURCE_ROOT, "examples", "stage.toml")


# ---- the shared schema table ------------------------------------------------------------------


def invalid_cases():
    for path in sorted(glob.glob(os.path.join(PROFILES, "invalid", "*.toml"))):
        with open(path, encoding="utf-8") as file:
            first = file.readline().rstrip("\n")
        for marker, prefix_only in (("# error: ", False), ("# error-starts: ", True)):
            if first.startswith(marker):
                yield pytest.param(path, first[len(marker):], prefix_only,
                                   id=os.path.basename(path)[:-5])


@pytest.mark.parametrize("path, expected, prefix_only", invalid_cases())
def test_an_invalid_profile_is_refused_with_its_message(path, expected, prefix_only):
    with pytest.raises(ProfileError) as caught:
        load_profile(path)
    error = caught.value
    assert error.source == path
    if prefix_only:
        assert error.problem.startswith(expected + ": ")
    else:
        assert error.problem == expected
    assert str(error) == f"{path}: {error.problem}"
    assert isinstance(error, ValueError)


def test_the_table_is_not_empty():
    # pytest would pass a parametrised test with no cases at all.
    assert len(list(invalid_cases())) >= 50


def test_a_file_that_cannot_be_read():
    for path in (os.path.join(PROFILES, "no such file.toml"), PROFILES):
        with pytest.raises(ProfileError) as caught:
            load_profile(path)
        assert caught.value.problem.startswith("cannot read the file: ")


# ---- the example stage ------------------------------------------------------------------------


def test_the_example_stage_holds_what_its_file_says():
    profile = load_profile(EXAMPLE)
    assert profile.schema == 1
    assert profile.board == tx390.profile.BoardProfile("c", "sim", 0x210)
    x = profile.axis("x")
    assert (x.number, x.unit, x.counts_per_unit, x.limits) == (1, "mm", 2000, (-5, 145))
    assert (x.max_velocity, x.max_acceleration, x.velocity, x.acceleration) == (40, 400, 20, 250)
    assert (x.preset, x.amplifier, x.limit_switches) == (3, "SOH", True)
    assert x.gains == {"p": 250, "i": 30, "d": 700}
    assert x.registers == {"DL": 2000}
    assert x.homing == tx390.profile.Homing("negative", 1.5)
    phi = profile.axis("phi")
    assert (phi.number, phi.unit, phi.limits) == (2, "deg", (-180, 180))
    assert (phi.velocity, phi.preset, phi.homing, phi.gains, phi.registers) == (
        None, None, None, {}, {})
    assert profile.find(2) is phi and profile.find(3) is None


# ---- the shared table of the axes' checks -----------------------------------------------------


def check_rows():
    with open(os.path.join(PROFILES, "checks.tsv"), encoding="utf-8") as file:
        for number, line in enumerate(file):
            if line.strip() and not line.startswith("#"):
                call, axis, argument, result = line.rstrip("\n").split("\t")
                yield pytest.param(call, axis, argument, result, id=f"{number}_{call}")


def run_check(profile, call, axis_name, argument):
    try:
        if call == "axis":
            profile.axis(axis_name)
            return "ok"
        axis = profile.axis(axis_name)
        if call == "check_unit":
            axis.check_unit(argument)
            return "ok"
        value = float(argument)
        whole = int(value) if math.isfinite(value) else 0
        conversions = {
            "to_counts": axis.to_counts,
            "velocity_to_counts": axis.velocity_to_counts,
            "acceleration_to_chip": axis.acceleration_to_chip,
        }
        if call in conversions:
            return str(conversions[call](value))
        checks = {
            "check_target": lambda: axis.check_target(value),
            "check_target_counts": lambda: axis.check_target_counts(whole),
            "check_velocity_counts": lambda: axis.check_velocity_counts(whole),
        }
        checks[call]()
        return "ok"
    except LimitError as error:
        return f"refused {error.limit}: {error}"


@pytest.mark.parametrize("call, axis, argument, result", check_rows())
def test_an_axis_check_gives_what_the_table_says(call, axis, argument, result):
    assert run_check(load_profile(EXAMPLE), call, axis, argument) == result


@pytest.mark.parametrize(
    "call, value",
    [("to_counts", "12.5"), ("check_target", None), ("velocity_to_counts", True),
     ("check_target_counts", 1.5), ("check_velocity_counts", "1")],
)
def test_a_value_of_the_wrong_type_is_a_type_error(call, value):
    with pytest.raises(TypeError):
        getattr(load_profile(EXAMPLE).axis("x"), call)(value)


# ---- Board(profile=...) on the simulated board ------------------------------------------------

# Axes 1 and 2 in every generation: 100 counts per mm, soft limits 0 to 50 mm, 100 mm/s.
PROFILE_TEXT = """
schema = 1
[board]
generation = "{generation}"
bus = "sim"
[[axis]]
number = 1
name = "x"
unit = "mm"
counts_per_unit = 100
max_velocity = 100
max_acceleration = 1000
limits = {{ min = 0, max = 50 }}
[[axis]]
number = 2
name = "y"
unit = "mm"
counts_per_unit = 100
max_velocity = 100
max_acceleration = 1000
limits = {{ min = -10, max = 10 }}
"""


@pytest.fixture
def stage(generation, sim):
    board = tx390.Board(profile=parse_profile(PROFILE_TEXT.format(generation=generation)))
    sim.power_up(board)
    board.axis("x").set_velocity(100)
    board.axis("x").set_acceleration(1000)
    return board


def test_a_move_in_units_arrives_in_counts(stage, sim):
    x = stage.axis("x")
    x.move_to(12.5)
    assert sim.target(1) == 1250
    assert sim.settle(1)
    assert x.position() == pytest.approx(12.5, abs=0.01)
    x.move_by(-2.5, unit="mm")
    assert sim.target(1) == 1000


@pytest.mark.parametrize(
    "move, limit",
    [
        (lambda b: b.axis("x").move_to(50.01), "limits.max"),
        (lambda b: b.axis("x").move_to(-0.5), "limits.min"),
        (lambda b: b.axis("x").move_by(45), "limits.max"),  # from the target 1000 (10 mm)
        (lambda b: b.axis("x").move_to(20, unit="deg"), "unit"),
        (lambda b: b.move_abs(1, 5001), "limits.max"),  # counts, checked as well
        (lambda b: b.move_rel(1, -1001), "limits.min"),
        (lambda b: b.move_abs(0, -1), "limits.min"),  # every axis: axis 1's limit refuses
        (lambda b: b.move_abs_multi(100, 1001), "limits.max"),
    ],
)
def test_a_refused_move_sends_nothing(stage, sim, move, limit):
    stage.move_abs(1, 1000)
    assert sim.settle(1)
    targets = [sim.target(axis) for axis in (1, 2)]
    with pytest.raises(LimitError) as caught:
        move(stage)
    assert caught.value.limit == limit
    assert [sim.target(axis) for axis in (1, 2)] == targets
    assert not sim.in_motion(1) and not sim.in_motion(2)


def test_a_velocity_above_the_maximum_is_refused(stage):
    with pytest.raises(LimitError, match="max_velocity = 100 mm/s"):
        stage.axis("x").set_velocity(100.5)
    if stage.provides("set_vel"):
        with pytest.raises(LimitError, match="max_velocity"):
            stage.set_velocity(1, 10001)
    assert stage.command("1TY").endswith(":10000")


@pytest.mark.parametrize("generation", ["c"])
def test_without_a_profile_everything_stays_in_counts(generation, sim):
    board = tx390.Board(generation)
    sim.power_up(board)
    assert board.profile is None
    board.move_abs(1, 100_000)  # no limit of any profile
    assert sim.target(1) == 100_000
    with pytest.raises(ValueError, match="needs a profile"):
        board.axis("x")


def test_the_profile_names_the_generation(sim):
    with pytest.raises(ValueError, match="the profile's board is axdrv_c, not axdrv_b"):
        tx390.Board("b", profile=EXAMPLE)
    board = tx390.Board(profile=EXAMPLE)
    assert board.generation == "c"
    assert board.axis(2).name == "phi"
    with pytest.raises(LimitError, match='no axis "z"'):
        board.axis("z")
    with pytest.raises(TypeError):
        tx390.Board(profile=3)


REFUSED_MOVE_TRACE = """
import sys, tx390
board = tx390.Board(profile=sys.argv[1])
x = board.axis("x")
x.set_velocity(20)
x.set_acceleration(250)
def size():
    with open(sys.argv[2], "rb") as f:
        return len(f.read().rstrip(b"# \\n"))
before = size()
for refused in (lambda: x.move_to(145.5), lambda: x.set_velocity(41), lambda: board.move_abs(1, 290001)):
    try:
        refused()
    except tx390.LimitError:
        pass
print(size() == before)
"""


def test_a_refused_move_leaves_no_line_in_the_bus_trace(tmp_path):
    trace = tmp_path / "bus.trace"
    out = run_python(REFUSED_MOVE_TRACE, EXAMPLE, str(trace), TX390_TRACE=str(trace))
    assert out.strip() == "True"
