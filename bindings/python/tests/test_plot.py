"""tx390.plot: the recording read and checked, the velocity derived from it, the plot drawn, and
the command's answers when the recording or matplotlib is missing."""

import os
import struct
import subprocess
import sys

import pytest

from tx390 import plot
from tx390.plot import RunFormatError, derive_velocity, read_run

EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples")

HEADER = "time_ms,pos1,poserr1,status1,pos2,poserr2,status2"
# The README's recording, committed beside its plot.
README_RECORDING = os.path.join(os.path.dirname(EXAMPLES), "..", "..", "docs", "images",
                                "vector_move.csv")


def constant_velocity_csv(path, samples=50, interval_ms=10):
    """Axis 1 at 2500 counts/s from 1000, axis 2 at -400 counts/s from 0, both with a steady
    error: known motion to derive."""
    lines = [HEADER]
    for i in range(samples):
        t = i * interval_ms
        lines.append(f"{t},{1000 + 25 * t // 10},5,1280,{-4 * t // 10},-2,1280")
    path.write_text("\n".join(lines) + "\n")
    return path


# ---- the velocity -----------------------------------------------------------------------------


@pytest.mark.parametrize(
    "times, positions, expected",
    [
        # Constant velocity: 25 counts per 10 ms is 2500 counts/s at every sample.
        ([0, 10, 20, 30], [0, 25, 50, 75], [2500.0, 2500.0, 2500.0, 2500.0]),
        # Uneven spacing: the central difference spans both neighbours.
        ([0, 1, 3, 4], [0, 10, 30, 40], [10000.0, 10000.0, 10000.0, 10000.0]),
        # A start from rest: one-sided at the ends, central inside.
        ([0, 10, 20], [0, 0, 100], [0.0, 5000.0, 10000.0]),
        ([0, 5], [100, 90], [-2000.0, -2000.0]),
        ([7], [42], [0.0]),
        ([], [], []),
    ],
)
def test_derived_velocity_in_counts_per_second(times, positions, expected):
    assert derive_velocity(times, positions) == pytest.approx(expected)


@pytest.mark.parametrize("times", [[0, 0, 10], [10, 5, 20]])
def test_velocity_needs_increasing_time(times):
    with pytest.raises(ValueError, match="time must increase"):
        derive_velocity(times, [0, 1, 2])


# ---- reading the recording --------------------------------------------------------------------


def test_a_recording_is_read_by_axis(tmp_path):
    run = read_run(constant_velocity_csv(tmp_path / "run.csv", samples=3))
    assert run.time_ms == [0, 10, 20]
    assert [t.axis for t in run.axes] == [1, 2]
    assert run.axes[0].position == [1000, 1025, 1050]
    assert run.axes[1].position == [0, -4, -8]
    assert run.axes[1].position_error == [-2, -2, -2]
    assert run.axes[0].status == [1280, 1280, 1280]
    assert derive_velocity(run.time_ms, run.axes[1].position) == pytest.approx([-400.0] * 3)


def test_rows_are_a_recording_too():
    rows = [{"time_ms": 0, "pos3": 5, "poserr3": 0, "status3": 1},
            {"time_ms": "4", "pos3": "9", "poserr3": "1", "status3": "1"}]
    run = read_run(rows)
    assert [t.axis for t in run.axes] == [3]
    assert run.axes[0].position == [5, 9]


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "first column must be time_ms"),
        ("pos1,poserr1,status1\n1,2,3\n", "first column must be time_ms, not 'pos1'"),
        ("time_ms,speed\n0,1\n", "no axis recorded"),
        ("time_ms,pos1,status1\n0,1,2\n", "missing column: poserr1"),
        ("time_ms,pos1,pos2,poserr2\n0,1,2,3\n",
         "missing columns: poserr1, status1, status2"),
        ("time_ms,pos1,poserr1,status1\n", "no samples"),
        ("time_ms,pos1,poserr1,status1\n0,1.5,0,0\n", "sample 1: pos1 must be an integer"),
        ("time_ms,pos1,poserr1,status1\n0,1,0\n", "sample 1: no value in column status1"),
        ("time_ms,pos1,poserr1,status1\n0,1,0,0\n0,2,0,0\n", "sample 2: time_ms 0 does not"),
        # Which line of the file, and the two times.
        ("time_ms,pos1,poserr1,status1\n0,1,0,0\n10,2,0,0\n10,3,0,0\n",
         "^line 4, sample 3: time_ms 10 does not follow 10 on line 3 "),
        ("time_ms,pos1,poserr1,status1\n0,1,0,0\n20,2,0,0\n5,3,0,0\n30,4,0,0\n",
         "^line 4, sample 3: time_ms 5 does not follow 20 on line 3 "),
        # Lines of the file, blank ones included, not samples.
        ("time_ms,pos1,poserr1,status1\n0,1,0,0\n\n0,2,0,0\n",
         "^line 4, sample 2: time_ms 0 does not follow 0 on line 2 "),
        ("time_ms,pos1,poserr1,status1\n0,1,0,0\n1,x,0,0\n", "^line 3, sample 2: pos1 must be"),
    ],
)
def test_a_bad_recording_is_named(tmp_path, text, message):
    path = tmp_path / "bad.csv"
    path.write_text(text)
    with pytest.raises(RunFormatError, match=message):
        read_run(path)


def test_rows_that_go_back_in_time_are_named_by_sample():
    rows = [{"time_ms": t, "pos1": 0, "poserr1": 0, "status1": 0} for t in (0, 4, 3)]
    with pytest.raises(RunFormatError, match="^sample 3: time_ms 3 does not follow 4 on sample 2 "):
        read_run(rows)


def test_the_command_names_a_bad_recording(tmp_path, capsys):
    path = tmp_path / "bad.csv"
    path.write_text("time_ms,pos1\n0,1\n")
    assert plot.main([str(path), "-o", str(tmp_path / "bad.png")]) == 1
    assert "missing columns: poserr1, status1" in capsys.readouterr().err
    assert not (tmp_path / "bad.png").exists()


def test_the_command_names_a_missing_recording(tmp_path, capsys):
    assert plot.main([str(tmp_path / "none.csv"), "-o", str(tmp_path / "none.png")]) == 1
    assert "none.csv" in capsys.readouterr().err


# ---- drawing ----------------------------------------------------------------------------------


def png_size(path):
    """(width, height) from the PNG header, after checking the signature."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    assert data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


def test_a_png_is_drawn(tmp_path):
    pytest.importorskip("matplotlib", reason="drawing needs python3-matplotlib")
    out = tmp_path / "run.png"
    assert plot.main([str(constant_velocity_csv(tmp_path / "run.csv")), "-o", str(out)]) == 0
    width, height = png_size(out)
    assert 400 <= width <= 4000 and 400 <= height <= 4000, (width, height)
    image = pytest.importorskip("matplotlib.image").imread(str(out))
    assert image.shape[:2] == (height, width)


def test_an_svg_is_drawn_with_its_labels(tmp_path):
    pytest.importorskip("matplotlib", reason="drawing needs python3-matplotlib")
    out = tmp_path / "run.svg"
    plot.plot_run(constant_velocity_csv(tmp_path / "run.csv"), out, title="known motion")
    text = out.read_text()
    assert "<svg" in text
    # matplotlib keeps the texts as glyph paths with the text in comments.
    for label in ("position (counts)", "velocity (counts/s)", "position error (counts)",
                  "time (ms)", "known motion", "axis 2"):
        assert label in text, label


def test_a_long_run_is_shown_in_seconds(tmp_path):
    pytest.importorskip("matplotlib", reason="drawing needs python3-matplotlib")
    out = tmp_path / "long.svg"
    plot.plot_run(constant_velocity_csv(tmp_path / "long.csv", samples=30, interval_ms=1000),
                  out)
    assert "time (s)" in out.read_text()


def test_only_png_and_svg(tmp_path):
    with pytest.raises(ValueError, match="png or .svg"):
        plot.plot_run(constant_velocity_csv(tmp_path / "run.csv"), tmp_path / "run.jpg")


def test_without_matplotlib_the_command_names_the_package(tmp_path, capsys, monkeypatch):
    # A None entry makes every import of the name fail, as when it is not installed.
    for name in [m for m in sys.modules if m == "matplotlib" or m.startswith("matplotlib.")]:
        monkeypatch.delitem(sys.modules, name)
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    out = tmp_path / "run.png"
    assert plot.main([str(constant_velocity_csv(tmp_path / "run.csv")), "-o", str(out)]) == 3
    error = capsys.readouterr().err
    assert "matplotlib" in error and "python3-matplotlib" in error
    assert not out.exists()


def test_the_package_imports_without_matplotlib():
    code = ("import sys; sys.modules['matplotlib'] = None; import tx390, tx390.plot; "
            "assert 'matplotlib.pyplot' not in sys.modules")
    subprocess.run([sys.executable, "-c", code], check=True, env=dict(os.environ))


# ---- the README's plot: a vector move recorded on the simulated board --------------------------


@pytest.mark.parametrize("generation", ["c"])
def test_a_recorded_vector_move_plots(board, tmp_path, monkeypatch):
    monkeypatch.syspath_prepend(EXAMPLES)
    import record_vector_move as recorder

    clock = recorder.SimClock(os.environ["TX390_LIBRARY_DIR"])
    rows = recorder.record_vector_move(board, clock)
    csv_path = tmp_path / "vector_move.csv"
    recorder.write_csv(rows, str(csv_path))
    lines = csv_path.read_text().splitlines()
    assert lines[0] == HEADER
    with open(README_RECORDING) as committed:
        assert lines == committed.read().splitlines(), (
            "docs/images/vector_move.csv is not what the recording gives now: make it and its "
            "plot again with the command in docs/HACKING.md")
    run = read_run(csv_path)
    assert run.time_ms[0] == 0
    assert all(b - a == recorder.INTERVAL_MS for a, b in zip(run.time_ms, run.time_ms[1:]))
    for track, target in zip(run.axes, recorder.TARGET):
        assert abs(track.position[-1] - target) <= 1, (track.axis, track.position[-1])
    # The path velocity, shared out: the cruise of the two axes adds up to it.
    v1 = max(derive_velocity(run.time_ms, run.axes[0].position))
    v2 = max(derive_velocity(run.time_ms, run.axes[1].position))
    assert (v1 ** 2 + v2 ** 2) ** 0.5 == pytest.approx(recorder.PATH_VELOCITY, rel=0.02)
    pytest.importorskip("matplotlib", reason="drawing needs python3-matplotlib")
    png = tmp_path / "vector_move.png"
    plot.plot_run(csv_path, png)
    assert png_size(png)[0] >= 400
