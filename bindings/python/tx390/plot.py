"""Plots of a recorded run: position, velocity and position error of each axis against time.

    python3 -m tx390.plot run.csv -o run.png        # or run.svg

The recording is the CSV that `tx390 record` writes: a header line, then one line per sample,
the columns `time_ms` (integer milliseconds since the first sample), then for each recorded axis
N `posN` (counts), `poserrN` (counts, signed) and `statusN` (the status word). The velocity is
not recorded: it is derived from the positions and their times (see `derive_velocity`).

Drawing needs matplotlib (Debian's python3-matplotlib); reading a recording and deriving the
velocity do not, and importing tx390 never loads it.
"""

from __future__ import annotations

import argparse
import csv
import importlib
import os
import re
import sys
from dataclasses import dataclass, field
from typing import Any, Iterable, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

__all__ = [
    "AxisTrack",
    "MatplotlibMissing",
    "Run",
    "RunFormatError",
    "derive_velocity",
    "main",
    "plot_run",
    "read_run",
]

MATPLOTLIB_PACKAGE = "python3-matplotlib"

# A recording as a path, or as its rows: mappings of column name to value, as csv.DictReader
# gives them (the values may be text or numbers).
RunSource = Union[str, "os.PathLike[str]", Iterable[Mapping[str, Union[str, int]]]]


class RunFormatError(ValueError):
    """The recording is not in the documented form (a column missing, a value not an integer,
    time not increasing)."""


class MatplotlibMissing(ImportError):
    """matplotlib cannot be imported, so nothing can be drawn."""


@dataclass
class AxisTrack:
    """One recorded axis: its samples in the order of the time column."""

    axis: int
    position: List[int] = field(default_factory=list)
    position_error: List[int] = field(default_factory=list)
    status: List[int] = field(default_factory=list)


@dataclass
class Run:
    """A whole recording: the sample times and each recorded axis, in the order recorded."""

    time_ms: List[int]
    axes: List[AxisTrack]


_AXIS_COLUMN = re.compile(r"pos([0-9]+)$")


def _axes_of(columns: Sequence[str]) -> List[int]:
    """The recorded axes, from the header: every posN column, each with its poserrN and
    statusN."""
    if not columns or columns[0] != "time_ms":
        raise RunFormatError(
            "the first column must be time_ms, not "
            + (repr(columns[0]) if columns else "nothing (the recording is empty)")
        )
    axes = []
    for name in columns[1:]:
        match = _AXIS_COLUMN.match(name)
        if match:
            axes.append(int(match.group(1)))
    if not axes:
        raise RunFormatError("no axis recorded: the header has no posN column")
    missing = [
        f"{kind}{axis}"
        for axis in axes
        for kind in ("poserr", "status")
        if f"{kind}{axis}" not in columns
    ]
    if missing:
        raise RunFormatError("missing column" + ("s" if len(missing) > 1 else "") + ": "
                             + ", ".join(missing))
    return axes


def _integer(where: str, column: str, value: Union[str, int, None]) -> int:
    if value is None or value == "":
        raise RunFormatError(f"{where}: no value in column {column}")
    try:
        return int(value)
    except ValueError:
        raise RunFormatError(f"{where}: {column} must be an integer, not {value!r}") from None


Row = Mapping[str, Union[str, int]]
# A sample's row with where it stands, in full for its own errors ("line 3, sample 2") and short
# for the errors of the next one ("line 3").
PlacedRow = Tuple[str, str, Row]


def _rows_run(columns: Sequence[str], rows: Iterable[PlacedRow]) -> Run:
    axes = _axes_of(columns)
    run = Run(time_ms=[], axes=[AxisTrack(axis) for axis in axes])
    previous = ""
    for where, short, row in rows:
        time_ms = _integer(where, "time_ms", row.get("time_ms"))
        if run.time_ms and time_ms <= run.time_ms[-1]:
            raise RunFormatError(
                f"{where}: time_ms {time_ms} does not follow {run.time_ms[-1]} on {previous} "
                "(time must strictly increase)"
            )
        run.time_ms.append(time_ms)
        for track in run.axes:
            n = track.axis
            track.position.append(_integer(where, f"pos{n}", row.get(f"pos{n}")))
            track.position_error.append(_integer(where, f"poserr{n}", row.get(f"poserr{n}")))
            track.status.append(_integer(where, f"status{n}", row.get(f"status{n}")))
        previous = short
    if not run.time_ms:
        raise RunFormatError("the recording has no samples")
    return run


def _file_rows(reader: "csv.DictReader[str]") -> Iterator[PlacedRow]:
    for number, row in enumerate(reader, start=1):
        # The reader's count of the file's lines: the line the sample ended on.
        line = f"line {reader.line_num}"
        yield f"{line}, sample {number}", line, row


def read_run(source: RunSource) -> Run:
    """The recording from a CSV file (a path) or from its rows (mappings of column to value,
    each with every column of the first row). A RunFormatError names the file's line, or the
    sample (counted from 1) of rows."""
    if isinstance(source, (str, os.PathLike)):
        with open(source, newline="", encoding="ascii") as file:
            reader = csv.DictReader(file)
            return _rows_run(list(reader.fieldnames or []), _file_rows(reader))
    rows = list(source)
    if not rows:
        raise RunFormatError("the recording has no samples")
    placed = ((f"sample {n}", f"sample {n}", row) for n, row in enumerate(rows, start=1))
    return _rows_run(list(rows[0].keys()), placed)


def derive_velocity(time_ms: Sequence[int], position: Sequence[int]) -> List[float]:
    """The velocity in counts per second at each sample, from the positions and their times:
    the central difference (p[i+1] - p[i-1]) / (t[i+1] - t[i-1]) inside, the one-sided
    difference at the first and the last sample, 0 for a single sample. Times in ms, strictly
    increasing."""
    if len(time_ms) != len(position):
        raise ValueError(f"{len(time_ms)} times but {len(position)} positions")
    n = len(position)
    if n < 2:
        return [0.0] * n
    velocity = []
    for i in range(n):
        before = max(i - 1, 0)
        after = min(i + 1, n - 1)
        span = time_ms[after] - time_ms[before]
        if span <= 0:
            raise ValueError(f"time must increase: {time_ms[before]} then {time_ms[after]}")
        velocity.append((position[after] - position[before]) * 1000.0 / span)
    return velocity


def _pyplot() -> Any:
    """matplotlib's pyplot on a backend that draws into files (no display needed)."""
    try:
        matplotlib = importlib.import_module("matplotlib")
        matplotlib.use("Agg")
        return importlib.import_module("matplotlib.pyplot")
    except ImportError as error:
        raise MatplotlibMissing(
            f"drawing needs matplotlib, which cannot be imported ({error}); on Debian install "
            f"it with: apt-get install {MATPLOTLIB_PACKAGE}"
        ) from error


_FORMATS = {".png": "png", ".svg": "svg"}


def plot_run(
    source: Union[RunSource, Run],
    output_path: Union[str, "os.PathLike[str]"],
    *,
    title: Optional[str] = None,
    seconds: Optional[bool] = None,
) -> None:
    """Draws the recording into output_path, a .png or .svg file: three panels over one time
    axis (position in counts, velocity in counts/s, position error in counts), a line per
    recorded axis. Time is shown in ms, or in s when seconds is true (by default when the run
    lasts longer than 10 s). Raises RunFormatError for a recording not in the documented form,
    ValueError for another output format, MatplotlibMissing when matplotlib is missing."""
    run = source if isinstance(source, Run) else read_run(source)
    extension = os.path.splitext(os.fspath(output_path))[1].lower()
    if extension not in _FORMATS:
        raise ValueError(f"the plot is written as .png or .svg, not {extension or 'no extension'!r}")
    plt = _pyplot()

    if seconds is None:
        seconds = run.time_ms[-1] - run.time_ms[0] > 10000
    scale = 1000.0 if seconds else 1.0
    times = [t / scale for t in run.time_ms]

    figure, (position, velocity, error) = plt.subplots(
        3, 1, sharex=True, figsize=(8, 7), constrained_layout=True
    )
    for track in run.axes:
        label = f"axis {track.axis}"
        position.plot(times, track.position, label=label)
        velocity.plot(times, derive_velocity(run.time_ms, track.position), label=label)
        error.plot(times, track.position_error, label=label)
    position.set_ylabel("position (counts)")
    velocity.set_ylabel("velocity (counts/s)")
    error.set_ylabel("position error (counts)")
    error.set_xlabel("time (s)" if seconds else "time (ms)")
    for panel in (position, velocity, error):
        panel.grid(True, alpha=0.3)
    position.legend(loc="best")
    if title:
        figure.suptitle(title)
    figure.savefig(os.fspath(output_path), format=_FORMATS[extension])
    plt.close(figure)


def main(argv: Optional[Sequence[str]] = None) -> int:
    """The command: 0 when the plot was written, 1 when the recording could not be read or
    the plot not written, 2 for a wrong command line, 3 when matplotlib is missing."""
    parser = argparse.ArgumentParser(
        prog="python3 -m tx390.plot",
        description="Draws a recording (tx390 record's CSV): position, velocity derived from "
        "the samples, and position error of each axis against time.",
    )
    parser.add_argument("csv", help="the recording")
    parser.add_argument("-o", "--output", required=True, help="the plot: a .png or .svg file")
    parser.add_argument("--title", help="a title above the panels")
    parser.add_argument("--seconds", action="store_true", default=None,
                        help="time in s (default: in ms unless the run lasts over 10 s)")
    arguments = parser.parse_args(argv)
    try:
        plot_run(arguments.csv, arguments.output, title=arguments.title,
                 seconds=arguments.seconds)
    except MatplotlibMissing as error:
        print(f"tx390.plot: {error}", file=sys.stderr)
        return 3
    except (OSError, ValueError, csv.Error) as error:
        print(f"tx390.plot: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
