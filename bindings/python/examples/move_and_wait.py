"""Move one axis and wait for it, with a timeout and Ctrl-C ending the wait cleanly.

    TX390_BUS=sim TX390_SIM=mode=fast TX390_LIBRARY_DIR=$PWD/out/default/lib \
        python3 bindings/python/examples/move_and_wait.py 20000
"""

from __future__ import annotations

import argparse
import sys

import tx390


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Moves one axis of the TX-390 and waits.")
    parser.add_argument("target", type=int, help="target position in counts")
    parser.add_argument("--axis", type=int, default=1, help="axis, 1 to the installed count")
    parser.add_argument("--velocity", type=int, default=80000, help="counts per second")
    parser.add_argument(
        "--acceleration",
        type=int,
        default=25,
        help="counts per second per chip tick (2500 ticks a second): 25 is 62500 counts/s^2",
    )
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait at most")
    args = parser.parse_args(argv)

    try:
        board = tx390.Board()
        board.init()
        board.init_axis(args.axis)
        board.set_velocity(args.axis, args.velocity)
        board.set_acceleration(args.axis, args.acceleration)
        board.move_abs(args.axis, args.target)
        result = board.wait_stop(args.axis, timeout=args.timeout)
    except tx390.BoardNotFound as error:
        print(f"move_and_wait: {error}", file=sys.stderr)
        return 1
    except (tx390.BoardError, ValueError, TimeoutError) as error:
        print(f"move_and_wait: {error}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("move_and_wait: interrupted; the wait was canceled", file=sys.stderr)
        return 130
    print(f"{result.name}: axis {args.axis} at {board.position(args.axis)}")
    return 0 if result is tx390.WaitResult.AT_TARGET else 3


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
