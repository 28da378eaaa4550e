"""Text commands, command table rows, tuning and digital I/O through the binding, and the checks
that keep bad arguments from reaching the library."""

import pytest

import tx390
from simboard import entry, fast_axis, reported_number


def not_found(board):
    brackets = "(translate)" if board.generation == "a" else "[translate]"
    return f"ERROR{brackets}: Command not found: "


class TestCommand:
    @pytest.mark.parametrize(
        "text, report",
        [
            ("1SV80000", "1SV:"),
            ("1TY", "1TY:80000"),
            (b"2sv-3000", "  2SV:"),
            ("  2TY  ", "  2TY:3000"),
        ],
    )
    def test_reports(self, board, text, report):
        board.command("1SV80000")
        board.command("2SV3000")
        assert board.command(text) == report

    @pytest.mark.parametrize(
        "text, echo",
        [
            ("1XY100", "1XY100"),
            ("1X\xe9Y", "1X\xe9Y"),  # an 8-bit character comes back as it went
            (b"1X\xffY", "1X\xffY"),
            ("1" + "x" * 1000, "1" + "x" * 15),  # only the first 16 characters are looked at
            ("", ""),
        ],
    )
    def test_an_unknown_command_is_echoed_in_a_command_error(self, board, text, echo):
        with pytest.raises(tx390.CommandError) as raised:
            board.command(text)
        assert raised.value.report == not_found(board) + echo
        assert raised.value.code == (None if board.generation == "a" else 101)
        # check=False hands the report back as it is.
        assert board.command(text, check=False) == not_found(board) + echo

    @pytest.mark.parametrize(
        "text, error",
        [
            (5, TypeError),
            (None, TypeError),
            (["1TP"], TypeError),
            ("1TP\0", ValueError),
            (b"1T\0P", ValueError),
            ("1TP\u20ac", ValueError),  # not 8-bit text
        ],
    )
    def test_refuses_what_is_not_a_text(self, board, text, error):
        with pytest.raises(error):
            board.command(text)

    def test_error_status_is_none_where_the_generation_keeps_none(self, board):
        board.command("1XY", check=False)
        assert board.error_status() == {"c": 101, "b": 101, "a": None}[board.generation]


class TestExecute:
    def test_runs_a_row_on_one_axis_or_all(self, board, sim):
        fast_axis(board, 2)
        assert board.execute(2, 0x1410, "MA:", -700) == "  2MA:"
        assert sim.target(2) == -700
        assert sim.settle(2)
        position = board.position(2)
        assert board.execute(2, 0x0237, b"TP:") == entry(2, f"TP:{position}")
        assert board.execute(0, 0x0237, "TP:") == f"1TP:0  2TP:{position}  3TP:0  4TP:0"

    def test_the_name_goes_into_the_report_as_given(self, board):
        # The record carries the name with its length; the library copies exactly that many.
        assert board.execute(1, 0x0237, "POS=") == "1POS=0"
        assert board.execute(1, 0x0237, "") == "10"

    @pytest.mark.parametrize(
        "args, error",
        [
            ((256, 0x0237, "TP:"), ValueError),
            ((-1, 0x0237, "TP:"), ValueError),
            (("1", 0x0237, "TP:"), TypeError),
            ((True, 0x0237, "TP:"), TypeError),
            ((1, 0x1410, "MA:", 2**31), ValueError),
            ((1, 0x1410, "MA:", 1.5), TypeError),
            ((1, 0x1410, "MAXIMUM"), ValueError),
        ],
    )
    def test_refuses_bad_arguments_before_the_board_sees_them(self, board, sim, args, error):
        with pytest.raises(error):
            board.execute(*args)
        assert sim.target(1) == 0


class TestArguments:
    @pytest.mark.parametrize("position", [2**31 - 1, -(2**31)])
    def test_the_ends_of_the_32_bit_range_pass_unchanged(self, board, sim, position):
        board.move_abs(1, position)
        assert sim.target(1) == position

    @pytest.mark.parametrize(
        "method, args, error",
        [
            ("move_abs", (1, 2**31), ValueError),
            ("move_abs", (1, -(2**31) - 1), ValueError),
            ("move_abs", (257, 0), ValueError),  # would be axis 1 to the library
            ("move_abs", (1.0, 100), TypeError),
            ("move_rel", (1, "100"), TypeError),
            ("move_abs_multi", (100,), TypeError),
            ("move_rel_multi", (1, 2, 3, 4), TypeError),
            ("position", (None,), TypeError),
            ("init", (265,), ValueError),  # would write 9
            ("init_stage", (1, 271), ValueError),  # would be preset 15
            ("set_base_address", (65536,), ValueError),
            ("set_pid", (1, 70000, 0, 0), ValueError),
            ("set_pid", (1, 300, -1, 0), ValueError),
            ("digital_out", (0x40,), ValueError),  # the brake bits are not outputs
            ("set_velocity", (1, 2**40), ValueError),
        ],
    )
    @pytest.mark.parametrize("generation", ["c"])
    def test_out_of_range_or_wrong_types_raise(self, board, sim, method, args, error):
        with pytest.raises(error):
            getattr(board, method)(*args)
        assert [sim.target(axis) for axis in (1, 2, 3, 4)] == [0] * 4
        assert sim.output_latch() == 0xC0


class TestTuningAndIO:
    pytestmark = pytest.mark.parametrize("generation", ["c"])

    def test_gains_velocity_acceleration_and_a_stage_preset(self, board):
        board.set_pid(1, 300, 10, 900)
        assert [board.command(f"1G{g}") for g in "PID"] == ["1GP:300", "1GI:10", "1GD:900"]
        board.set_velocity(2, 80000)
        board.set_acceleration(2, 25000)
        assert [reported_number(board.command(f"2T{x}")) for x in "YL"] == [80000, 25000]
        board.init_stage(3, 3)
        assert board.command("3TY") == "  3TY:120000"
        assert board.command("3GD") == "  3GD:700"
        assert board.set_amplifier(2) is False

    def test_digital_inputs_and_outputs(self, board, sim):
        sim.set_inputs(0x5A)
        assert board.digital_in() == 0x5A
        board.digital_out(0b100101)
        assert sim.output_latch() == 0xC0 | 0b100101, "the released brakes stay released"

    def test_limit_inputs(self, board, sim):
        # Switches read 1 while not hit; axis 2's positive one is hit where the axis stands.
        assert (board.limits() & 0xFF, board.limit(1)) == (0xFF, 0b11)
        sim.power_up(board, "limp2=-5")
        assert (board.limits() & 0xFF, board.limit(2)) == (0xFB, 0b10)


class TestLimitConfiguration:
    def test_autodetect_adopts_agreeing_levels_and_refuses_mixed_ones(self, board, sim):
        assert board.autodetect_limits() == 0xFF
        sim.power_up(board, "limn3=5")
        assert board.autodetect_limits() is None

    def test_a_flag_declares_that_axis_s_switches_open_so_it_cannot_move(self, board, sim):
        board.init_limits(axis2=True)
        fast_axis(board, 1)
        fast_axis(board, 2)
        board.move_abs_multi(1000, 1000)
        sim.advance_ms(500)
        # Axis 2 was stopped by its "hit" positive switch (status event bit 5) where it stood.
        assert sim.actual_position(2) < 100 < sim.actual_position(1)
        assert not sim.in_motion(2)
        assert [bool(board.status(axis) & 0x20) for axis in (1, 2)] == [False, True]
