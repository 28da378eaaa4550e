"""The board, moves, waits, positions and the edge search through the binding, on the simulated
board in fast mode, for each generation where it has the call."""

import pytest

import tx390
from simboard import SAFETY_ESCAPE, cancelling, fast_axis, reported_number
from tx390 import WaitResult


class TestBoard:
    def test_is_found_and_initialised_with_its_set_up_byte(self, board, sim):
        assert board.installed()
        assert board.axis_count() == 4
        assert board.init() & 0x80, "the status byte at the end shows the ready bit"
        assert sim.config_byte() == 9
        board.init(setup=0x37)
        assert sim.config_byte() == 0x37

    def test_init_raises_when_the_chip_is_not_ready(self, board, sim):
        assert sim.set_fault(b"never_ready") == 0
        try:
            with pytest.raises(tx390.BoardNotReadyError):
                board.init()
        finally:
            sim.set_fault(b"none")
        assert board.init() & 0x80

    def test_status_byte_and_reference_inputs(self, board, sim):
        # An axis's reference input is set while it stands at or above its reference position.
        sim.power_up(board, "ref1=-5;ref3=0")
        assert board.board_status() == 0x80 | 0b0101
        if board.generation != "a":
            assert [board.reference(axis) for axis in (1, 2, 3, 4)] == [True, False, True, False]

    def test_three_generations_in_one_process_keep_their_own_state_and_share_the_board(self, sim):
        boards = {g: tx390.Board(g) for g in tx390.GENERATIONS}
        for b in boards.values():
            sim.power_up(b)
        c, b, a = boards["c"], boards["b"], boards["a"]
        c.command("1XY", check=False)
        assert (c.error_status(), b.error_status()) == (101, 0)
        b.command("1XY", check=False)
        c.command("1TP")
        assert (c.error_status(), b.error_status()) == (0, 101)
        fast_axis(c, 1)
        c.move_abs(1, 4000)
        assert sim.settle(1)
        assert [x.position(1) for x in (c, b, a)] == pytest.approx([4000] * 3, abs=1)


class TestMoves:
    def test_single_axis_moves_and_the_wait(self, board, sim):
        board.init_axis(1)
        fast_axis(board, 1)
        board.move_abs(1, 5000)
        sim.advance_ms(50)
        assert board.moving(1)
        assert sim.target(1) == 5000
        board.move_rel(1, -1500)
        assert sim.target(1) == 3500, "relative to the target, not to where the axis stands"
        sim.advance_ms(300)  # on the way down: the actual position trails above
        error = sim.commanded_position(1) - sim.actual_position(1)
        assert error < 0
        assert board.position_error(1) == error
        assert sim.settle(1)
        assert not board.moving(1)
        assert board.wait_stop(1) is WaitResult.AT_TARGET
        assert board.position(1) == pytest.approx(3500, abs=1)

    def test_all_axes_and_axes_together(self, board, sim):
        for axis in (1, 2, 3, 4):
            fast_axis(board, axis)
        board.move_abs(0, 3000)
        assert [sim.target(axis) for axis in (1, 2, 3, 4)] == [3000] * 4
        board.move_rel(0, -500)
        assert [sim.target(axis) for axis in (1, 2, 3, 4)] == [2500] * 4
        board.move_abs_multi(1000, 2000)
        board.move_rel_multi(10, 20, 30)
        assert [sim.target(axis) for axis in (1, 2, 3, 4)] == [1010, 2020, 2530, 2500]
        assert all(sim.settle(axis) for axis in (1, 2, 3, 4))
        assert board.wait_stop(0) is WaitResult.AT_TARGET
        assert board.positions() == [sim.actual_position(axis) for axis in (1, 2, 3, 4)]
        assert board.positions() == pytest.approx([1010, 2020, 2530, 2500], abs=1)

    def test_vector_move_shares_out_the_path_velocity(self, board, sim):
        fast_axis(board, 1)
        fast_axis(board, 2)
        acceleration = 1000 if board.generation == "c" else None
        board.vector_rel(1, 2, -30000, 40000, 5000, acceleration)
        assert (sim.target(1), sim.target(2)) == (-30000, 40000)
        # The shares of the 50000-count line: 3/5 and 4/5, whatever the signs.
        velocities = [reported_number(board.command(f"{axis}TY")) for axis in (1, 2)]
        assert velocities == [3000, 4000]
        if board.generation == "c":
            accelerations = [reported_number(board.command(f"{axis}TL")) for axis in (1, 2)]
            assert accelerations == [600, 800]
        board.vector_abs(1, 2, 3000, 4000, 5000, acceleration)
        assert (sim.target(1), sim.target(2)) == (3000, 4000)
        assert sim.settle(1) and sim.settle(2)
        assert board.positions()[:2] == pytest.approx([3000, 4000], abs=1)

    @pytest.mark.parametrize(
        "generation, call, error",
        [
            ("c", lambda b: b.vector_rel(1, 2, 10, 10, 500), TypeError),
            ("b", lambda b: b.vector_rel(1, 2, 10, 10, 500, 100), TypeError),
            ("a", lambda b: b.vector_abs(1, 2, 10, 10, 500, 100), TypeError),
            ("a", lambda b: b.vector_rel(1, 3, 10, 10, 500), ValueError),
            ("a", lambda b: b.vector_rel(2, 1, 10, 10, 500), ValueError),
        ],
    )
    def test_vector_move_arguments_the_generation_does_not_take(self, board, sim, call, error):
        with pytest.raises(error):
            call(board)
        assert (sim.target(1), sim.target(2), sim.target(3)) == (0, 0, 0)


def move_1_to_5000(board, sim):
    board.move_abs(1, 5000)


def hold_escape(board, sim):
    sim.hold_escape(1)


def nothing(board, sim):
    pass


# scenario keys, start, axis, result in axdrv_c, axdrv_b, axdrv_a
WAIT_CASES = {
    "move ends at its target": ("", move_1_to_5000, 1, "AT_TARGET", "STOPPED", "AT_TARGET"),
    # axdrv_b's reversed `moving` ends its wait at the first poll of a moving axis (result 1),
    # and never for an axis at rest short of its target.
    "axis stopped short at a limit": (
        "limp1=3000",
        move_1_to_5000,
        1,
        "STOPPED",
        "STOPPED",  # at the first poll, while the axis still moves (test_waits: once at rest)
        "GAVE_UP",
    ),
    "escape held at rest": ("", hold_escape, 1, "CANCELED", "AT_TARGET", "AT_TARGET"),
    "all axes at rest": ("", nothing, 0, "AT_TARGET", "AT_TARGET", "AT_TARGET"),
}


class TestWaitStop:
    @pytest.mark.parametrize("case", WAIT_CASES)
    def test_answers_in_the_meaning_of_each_generation(self, board, sim, case):
        keys, start, axis, *by_generation = WAIT_CASES[case]
        expected = by_generation["cba".index(board.generation)]
        sim.power_up(board, ";".join(k for k in (keys, SAFETY_ESCAPE) if k))
        fast_axis(board, 1)
        start(board, sim)
        assert board.wait_stop(axis) is WaitResult[expected]
        assert sim.now_ms() < 100000, "only the safety Escape ended it"

    # axdrv_b's wait answers STOPPED at the first poll of a moving axis, before any cancel.
    @pytest.mark.parametrize("generation, result", [("c", "CANCELED"), ("a", "GAVE_UP")])
    def test_cancel_from_another_thread_ends_the_wait(self, board, sim, result):
        # About one count a second: only the cancel ends the wait in time.
        board.command("1SV1")
        board.command("1SA2500")
        board.move_abs(1, 20000)
        with cancelling(board):
            assert board.wait_stop(1) is WaitResult[result]
        assert sim.in_motion(1)

    @pytest.mark.parametrize("generation", ["c"])
    def test_a_cancel_before_the_wait_does_not_count(self, board, sim):
        fast_axis(board, 1)
        board.move_abs(1, 20000)
        board.cancel()
        assert board.wait_stop(1) is WaitResult.AT_TARGET
        assert sim.commanded_position(1) == 20000


class TestPositions:
    def test_set_position_redefines_the_actual_position(self, board, sim):
        board.set_position(2, -12345)
        # axdrv_a's chip protocol refuses the opcode: its set_pos has no effect.
        expected = 0 if board.generation == "a" else -12345
        assert board.position(2) == expected
        assert board.positions() == [0, expected, 0, 0]
        assert board.status(2) & 0x0100, "motor on"
        assert not board.status(2) & 0x0400, "not in motion"

    @pytest.mark.parametrize("generation", ["c", "b"])
    def test_velocity_measured_while_cruising(self, board, sim):
        fast_axis(board, 1)
        board.move_abs(1, 1000000)
        sim.advance_ms(5000)  # long past the acceleration to 80000 counts/s
        # A reading spans 17 or 18 chip ticks of 0.4 ms: single readings lie 3 % apart.
        readings = [board.velocity(1) for _ in range(4)]
        assert sum(readings) / 4 == pytest.approx(80000, rel=0.01)


class TestEdgeSearch:
    @pytest.mark.parametrize("generation", ["c", "b"])
    def test_finds_the_reference(self, board, sim):
        sim.power_up(board, f"ref1=20000;limp1=60000;limn1=-60000;{SAFETY_ESCAPE}")
        fast_axis(board, 1)
        assert not board.reference(1)
        assert board.find_edge(1) is None
        assert sim.now_ms() < 100000, "only the safety Escape ended it"
        assert sim.settle(1)
        assert board.position(1) == pytest.approx(20000, abs=200)
        assert board.reference(1), "the edge was crossed"

    @pytest.mark.parametrize("generation", ["c", "b"])
    def test_a_limit_ends_the_search_with_a_board_error(self, board, sim):
        sim.power_up(board, f"ref1=20000;limp1=60000;limn1=-60000;{SAFETY_ESCAPE}")
        fast_axis(board, 1)
        with pytest.raises(tx390.BoardError) as raised:
            board.find_edge(1, toward=False)  # away from the edge: down into the limit
        assert raised.value.code == 231
        assert sim.now_ms() < 100000, "only the safety Escape ended it"
        assert sim.settle(1)
        assert board.position(1) == pytest.approx(-60000, abs=200)

    @pytest.mark.parametrize("generation", ["c", "b"])
    def test_without_an_axis_the_command_reports_it(self, board):
        with pytest.raises(tx390.CommandError) as raised:
            board.command("FEP")
        assert (raised.value.report, raised.value.code) == ("Missing Axis, command canceled", 232)

    def test_cancel_from_another_thread_ends_the_search_command(self, board, sim):
        sim.power_up(board, "ref1=20000")
        board.command("1SV1")
        board.command("1SA2500")
        with cancelling(board):
            with pytest.raises(tx390.CommandError) as raised:
                board.command("1FEP")
        assert raised.value.report == "Find Edge canceled"
        assert raised.value.code == (None if board.generation == "a" else 230)

    @pytest.mark.parametrize("generation", ["c", "b"])
    def test_cancel_from_another_thread_ends_find_edge_with_a_board_error(self, board, sim):
        sim.power_up(board, "ref1=20000")
        board.command("1SV1")
        board.command("1SA2500")
        with cancelling(board):
            with pytest.raises(tx390.BoardError) as raised:
                board.find_edge(1)
        assert raised.value.code == 230
