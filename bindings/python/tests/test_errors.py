"""The binding's exceptions: a board that does not answer, an axis that is not installed, a code
left in ErrorStatus, and an error report of a text command or a command table row."""

import json

import pytest

import tx390
from simboard import run_python
from tx390._error_text import error_text

# ---- a board that does not answer -------------------------------------------------------------

# The bus or the scenario is read when the library loads, so each runs in a process of its own.
NOT_ANSWERING = {
    "no board on the bus": {"TX390_BUS": "none"},
    "a chip that is never ready": {"TX390_SIM": "mode=fast;fault=never_ready"},
    "every port reads 0xFF": {"TX390_SIM": "mode=fast;fault=all_ones"},
}

NOT_ANSWERING_CHILD = """
import json, sys, tx390
generation = sys.argv[1]
seen = {}
try:
    tx390.Board(generation)
    seen["Board()"] = "made"
except tx390.BoardNotFound:
    seen["Board()"] = "BoardNotFound"
board = tx390.Board(generation, require=False)
seen["installed"] = board.installed()
for name, call in (("wait_stop", lambda: board.wait_stop(1)), ("wait_stop all", board.wait_stop)):
    try:
        seen[name] = call().name
    except tx390.BoardNotFound:
        seen[name] = "BoardNotFound"
print(json.dumps(seen))
"""


@pytest.mark.parametrize("case", NOT_ANSWERING)
def test_a_board_that_does_not_answer_is_not_found_and_is_never_at_target(generation, case):
    out = run_python(NOT_ANSWERING_CHILD, generation, **NOT_ANSWERING[case])
    assert json.loads(out) == {
        "Board()": "BoardNotFound",
        "installed": False,  # require=False: an object anyway, for diagnostics
        "wait_stop": "BoardNotFound",
        "wait_stop all": "BoardNotFound",
    }


def test_board_not_found_says_where_it_looked_and_how_to_get_an_object_anyway():
    code = "import tx390\ntry:\n tx390.Board('c')\nexcept tx390.BoardNotFound as e:\n print(e)"
    out = run_python(code, TX390_BUS="none")
    assert "base address 528" in out and "require=False" in out


# ---- an axis that is not installed --------------------------------------------------------------

# Each call runs in a process whose bus trace shows whether anything reached the bus; so that
# the check can fail, the table holds calls that do reach it as well.
TRACED_CHILD = """
import json, sys, tx390
trace, generation, calls = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])

def bus():
    # Comment lines are no bus accesses; a run still being counted changes its line.
    with open(trace) as f:
        return [line for line in f.read().splitlines() if line.strip() and line[0] != "#"]

board = tx390.Board(generation)
seen = []
for method, args in calls:
    before = bus()
    try:
        getattr(board, method)(*args)
        outcome = "returned"
    except Exception as error:
        outcome = type(error).__name__
    seen.append([outcome, bus() != before])
print(json.dumps(seen))
"""

REFUSED = "ValueError", False  # raised, and nothing reached the bus
REACHES_THE_BUS = "returned", True

# scenario, generation, [(method, args, outcome)]
AXIS_CASES = {
    "four axes, c": (
        "mode=fast",
        "c",
        [
            ("position", [9], REFUSED),
            ("position", [5], REFUSED),
            ("position", [0], REFUSED),  # would read whichever axis the chip has selected
            ("position", [4], REACHES_THE_BUS),
            ("status", [5], REFUSED),
            ("position_error", [5], REFUSED),
            ("moving", [0], REFUSED),
            ("velocity", [9], REFUSED),
            ("reference", [0], REFUSED),
            ("limit", [5], REFUSED),
            ("set_position", [5, 0], REFUSED),
            ("init_axis", [0], REFUSED),
            ("init_stage", [5, 1], REFUSED),
            ("set_pid", [0, 1, 1, 1], REFUSED),
            ("move_abs", [5, 100], REFUSED),
            ("move_rel", [9, 100], REFUSED),
            ("move_abs", [0, 0], REACHES_THE_BUS),  # 0: every installed axis
            ("set_velocity", [5, 1000], REFUSED),
            ("set_acceleration", [9, 10], REFUSED),
            ("set_velocity", [0, 1000], REACHES_THE_BUS),
            ("vector_abs", [1, 5, 10, 10, 100, 10], REFUSED),
            ("vector_abs", [2, 2, 10, 10, 100, 10], REFUSED),  # one axis twice
            ("wait_stop", [5], REFUSED),
            ("find_edge", [0], REFUSED),  # the search needs one axis
            ("find_edge", [5], REFUSED),
            ("execute", [5, 0x0237, "TP:"], REFUSED),
            ("execute", [0, 0x0237, "TP:"], REACHES_THE_BUS),
            ("execute", [255, 0x0237, "TP:"], REACHES_THE_BUS),  # no axis named: every axis
        ],
    ),
    "two axes, c": (
        "mode=fast;axes=2",
        "c",
        [
            ("position", [3], REFUSED),
            ("position", [2], REACHES_THE_BUS),
            ("move_abs_multi", [1, 2, 3], REFUSED),  # axes 1 to 3 together
            ("move_abs_multi", [1, 2], REACHES_THE_BUS),
            ("set_velocity", [3, 1000], REFUSED),
            ("execute", [3, 0x0237, "TP:"], REFUSED),
            # In a text command the axis digit is the library's to check; it sends nothing.
            ("command", ["3TP"], ("CommandError", False)),
        ],
    ),
    "two axes, a": (
        "mode=fast;axes=2",
        "a",
        [
            ("position", [3], REFUSED),
            ("wait_stop", [3], REFUSED),
            ("execute", [255, 0x0237, "TP:"], REFUSED),  # this generation refuses 255
            ("position", [1], REACHES_THE_BUS),
        ],
    ),
}


@pytest.mark.parametrize("case", AXIS_CASES)
def test_an_axis_that_is_not_installed_raises_before_anything_reaches_the_bus(tmp_path, case):
    scenario, generation, calls = AXIS_CASES[case]
    trace = tmp_path / "bus.trace"
    listed = json.dumps([[method, args] for method, args, _ in calls])
    out = run_python(
        TRACED_CHILD, str(trace), generation, listed, TX390_SIM=scenario, TX390_TRACE=str(trace)
    )
    got = json.loads(out)
    seen = {f"{method}{tuple(args)}": tuple(g) for (method, args, _), g in zip(calls, got)}
    assert seen == {f"{method}{tuple(args)}": outcome for method, args, outcome in calls}


@pytest.mark.parametrize("generation", ["c"])
def test_the_installed_axes_are_the_librarys_count(board):
    assert board.axes == 4
    with pytest.raises(ValueError, match="axis 5 is not installed: give 1 to 4 or 0 for every"):
        board.move_abs(5, 0)
    with pytest.raises(ValueError, match="axis 0 is not installed: give 1 to 4$"):
        board.position(0)


# ---- a code left in ErrorStatus ------------------------------------------------------------------

# Calls that select their axis first: on a chip that is not ready the select fails (code 50).
SELECTING_CALLS = {
    "position": lambda b: b.position(1),
    "status": lambda b: b.status(2),
    "moving": lambda b: b.moving(1),
    "move_abs": lambda b: b.move_abs(1, 1000),
    "command": lambda b: b.command("1TP"),
    "init_axis": lambda b: b.init_axis(1),
}


@pytest.fixture
def never_ready(sim):
    """The chip stops being ready once the board object is made."""
    assert sim.set_fault(b"never_ready") == 0
    yield
    sim.set_fault(b"none")


@pytest.mark.parametrize("generation", ["c", "b"])
@pytest.mark.parametrize("call", SELECTING_CALLS)
def test_a_chip_that_is_not_ready_raises_board_error_with_code_and_text(board, never_ready, call):
    with pytest.raises(tx390.BoardError) as raised:
        SELECTING_CALLS[call](board)
    error = raised.value
    assert (error.code, error.text, error.call) == (50, error_text(50), call)
    assert f"error 50: {error_text(50)}" in str(error)


@pytest.mark.parametrize("generation", ["c", "b", "a"])
def test_a_wait_on_a_chip_that_is_not_ready_raises_instead_of_polling_for_ever(board, never_ready):
    # The library's wait takes no unanswered poll for an answer and would poll on for ever.
    with pytest.raises(tx390.BoardNotReadyError):
        board.wait_stop(1)


def test_init_on_a_chip_that_is_not_ready_raises_board_not_ready(board, never_ready):
    with pytest.raises(tx390.BoardNotReadyError):
        board.init()


def leave_a_code(board):
    """A raw call that leaves a code (an opcode of no command shape: 11, then 1 when the
    checksum read back does not match)."""
    board.lib.setQMC(200, 0)
    assert board.error_status() in (1, 11)


LATER_CALLS = {
    "position": lambda b: b.position(1),
    "positions": lambda b: b.positions(),
    "move_abs": lambda b: b.move_abs(2, 100),
    "wait_stop": lambda b: b.wait_stop(3),
    "installed": lambda b: b.installed(),
    "board_status": lambda b: b.board_status(),
}


@pytest.mark.parametrize("generation", ["c", "b"])
@pytest.mark.parametrize("call", LATER_CALLS)
def test_a_code_left_by_an_earlier_call_is_not_blamed_on_a_later_one(board, call):
    leave_a_code(board)
    LATER_CALLS[call](board)
    assert board.error_status() == 0


@pytest.mark.parametrize("generation", ["c", "b"])
def test_installed_answers_instead_of_raising(board, never_ready):
    assert board.installed() is False


# ---- error reports ------------------------------------------------------------------------------

# generation, text, report, ErrorStatus afterwards (None: the generation keeps none)
ERROR_REPORTS = [
    ("c", "1XY", "ERROR[translate]: Command not found: 1XY", 101),
    ("b", "1XY", "ERROR[translate]: Command not found: 1XY", 101),
    ("a", "1XY", "ERROR(translate): Command not found: 1XY", None),
    ("c", "1MA2147483648", "ERROR[translate]: Value out of range: 1MA2147483648", 102),
    ("b", "1SV99999999999", "ERROR[translate]: Value out of range: 1SV99999999999", 102),
    ("a", "1MA4294967295", "ERROR(translate): Value out of range: 1MA4294967295", None),
    ("c", "9TP", "ERROR[translate]: Axis identifier", 0),
    ("a", "9TP", "ERROR(translate): Axis identifier", None),
    ("c", "1TE", "ERROR[execute]: Command not found: TE:", 0),
    ("b", "1SJ", "ERROR[execute]: Command not found: SJ:", 0),
    ("c", "1CN3", "ERROR: Axis specifier not allowed", 0),
    ("c", "CN7", "ERROR: Wrong channel number", 0),
    ("a", "CN9", "ERROR: Wrong channel specified", None),
    ("c", "WC9", "ERROR: channel number ", 0),
    ("b", "3BN", "Wrong Brake Command", 0),
    ("c", "FEP", "Missing Axis, command canceled", 232),
]


@pytest.mark.parametrize("generation, text, report, code", ERROR_REPORTS)
def test_an_error_report_raises_command_error(board, text, report, code):
    with pytest.raises(tx390.CommandError) as raised:
        board.command(text)
    assert (raised.value.report, raised.value.code, raised.value.call) == (report, code, "command")
    assert board.command(text, check=False) == report
    assert board.error_status() == code


@pytest.mark.parametrize(
    "generation, report",
    [
        ("c", "ERROR[execute]: Command not found: XY:"),
        ("a", "ERROR in [execute]: Command not found: XY:"),
    ],
)
def test_an_unknown_row_raises_command_error_from_execute(board, report):
    with pytest.raises(tx390.CommandError) as raised:
        board.execute(1, 0x0000, "XY:")
    assert raised.value.report == report
    assert board.execute(1, 0x0000, "XY:", check=False) == report


@pytest.mark.parametrize(
    "report, is_error",
    [
        ("ERROR[translate]: Command not found: 1XY", True),
        ("ERROR in [EXECUTE]: wrong axis number ", True),
        ("No Ref found but Limit hit", True),
        ("Find Edge canceled", True),
        ("Wait canceled", True),
        ("1TP:100", False),
        ("Reference Signal detected", False),
        ("Brake Motor #1 OFF", False),
        ("OUTPUT: 0 0 0 0 0 1 0 0", False),
        ("", False),
    ],
)
def test_which_reports_are_errors(report, is_error):
    assert tx390.is_error_report(report) is is_error
