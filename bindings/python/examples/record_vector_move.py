"""Records a vector move of axes 1 and 2 on the simulated board and plots it.

    TX390_BUS=sim TX390_SIM=mode=fast TX390_LIBRARY_DIR=$PWD/out/default/lib \\
        PYTHONPATH=bindings/python /usr/bin/python3 \\
        bindings/python/examples/record_vector_move.py docs/images/vector_move.csv \\
        docs/images/vector_move.png

The recording is written in the form `tx390 record` writes (time_ms, then posN, poserrN and
statusN of each axis). In fast mode the simulated board's clock stands still unless it is
read or advanced, so the recorder advances it by the sampling interval between two samples
(through the board's own interface, libtx390sim) and takes the times from that clock: the
samples lie on the board's time, as a recording in real time would, without the wait.
"""

from __future__ import annotations

import ctypes
import os
import sys
from typing import Dict, List, Sequence

import tx390
from tx390.plot import plot_run

AXES = (1, 2)
TARGET = (30000, 20000)
PATH_VELOCITY = 50000  # counts/s along the path
PATH_ACCELERATION = 200
INTERVAL_MS = 5
# A bound far beyond the move's end, so that a move that never ends is noticed.
LIMIT_MS = 60000
# Samples kept after both axes have stopped, so that the servo's settling shows.
SETTLE_SAMPLES = 20


class SimClock:
    """The simulated board's clock (libtx390sim, the instance that the driver drives)."""

    def __init__(self, library_dir: str) -> None:
        self.lib = ctypes.CDLL(os.path.join(library_dir, "libtx390sim.so"))
        self.lib.tx390sim_configure.argtypes = (ctypes.c_char_p,)
        self.lib.tx390sim_configure.restype = ctypes.c_int
        self.lib.tx390sim_now_ms.argtypes = ()
        self.lib.tx390sim_now_ms.restype = ctypes.c_uint32
        self.lib.tx390sim_advance_ms.argtypes = (ctypes.c_uint32,)
        self.lib.tx390sim_advance_ms.restype = None

    def power_up(self) -> None:
        if self.lib.tx390sim_configure(b"mode=fast") != 0:
            raise RuntimeError("the simulated board refused its scenario")

    def now_ms(self) -> int:
        return int(self.lib.tx390sim_now_ms())

    def advance_ms(self, ms: int) -> None:
        self.lib.tx390sim_advance_ms(ms)


def record_vector_move(board: tx390.Board, clock: SimClock) -> List[Dict[str, int]]:
    """Starts the vector move and samples both axes every INTERVAL_MS ms of the board's time
    until they have stopped; the rows of the recording."""
    board.vector_abs(AXES[0], AXES[1], TARGET[0], TARGET[1], PATH_VELOCITY, PATH_ACCELERATION)
    start = clock.now_ms()
    rows: List[Dict[str, int]] = []
    after_stop = 0
    while after_stop < SETTLE_SAMPLES:
        row = {"time_ms": clock.now_ms() - start}
        for axis in AXES:
            row[f"pos{axis}"] = board.position(axis)
            row[f"poserr{axis}"] = board.position_error(axis)
            row[f"status{axis}"] = board.status(axis)
        rows.append(row)
        if not any(board.moving(axis) for axis in AXES):
            after_stop += 1
        if row["time_ms"] > LIMIT_MS:
            raise RuntimeError(f"the move has not ended after {LIMIT_MS} ms")
        clock.advance_ms(INTERVAL_MS)
    return rows


def write_csv(rows: Sequence[Dict[str, int]], path: str) -> None:
    columns = ["time_ms"] + [f"{kind}{axis}" for axis in AXES
                             for kind in ("pos", "poserr", "status")]
    with open(path, "w", newline="", encoding="ascii") as file:
        file.write(",".join(columns) + "\n")
        for row in rows:
            file.write(",".join(str(row[c]) for c in columns) + "\n")


def main(argv: Sequence[str]) -> int:
    if len(argv) != 3:
        print(f"usage: {argv[0]} <recording.csv> <plot.png|plot.svg>", file=sys.stderr)
        return 2
    library_dir = os.environ.get("TX390_LIBRARY_DIR", "")
    if os.environ.get("TX390_BUS") != "sim" or not library_dir:
        print("set TX390_BUS=sim and TX390_LIBRARY_DIR=<build>/lib, an absolute path", file=sys.stderr)
        return 2
    board = tx390.Board("c")
    clock = SimClock(library_dir)
    clock.power_up()
    board.set_base_address(528)
    board.init()
    rows = record_vector_move(board, clock)
    write_csv(rows, argv[1])
    plot_run(argv[1], argv[2], title=f"VectorA(1, 2, {TARGET[0]}, {TARGET[1]}, "
             f"{PATH_VELOCITY}, {PATH_ACCELERATION}) on the simulated board")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
