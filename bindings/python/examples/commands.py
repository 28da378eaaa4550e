"""Send text commands and show their reports; an error report is an exception.

    TX390_BUS=sim TX390_SIM=mode=fast TX390_LIBRARY_DIR=$PWD/out/default/lib \
        python3 bindings/python/examples/commands.py 1SV80000 1SA25 1MA5000 1WS 1TP 1XY
"""

from __future__ import annotations

import sys

import tx390


def run(board: tx390.Board, text: str) -> str:
    try:
        return board.command(text, timeout=30)
    except tx390.CommandError as error:
        return f"error report {error.report!r}" + (f" (code {error.code})" if error.code else "")
    except tx390.BoardError as error:
        return f"error {error.code}: {error.text}"


def main(texts: list[str]) -> int:
    try:
        board = tx390.Board()
    except tx390.BoardNotFound as error:
        print(f"commands: {error}", file=sys.stderr)
        return 1
    for text in texts:
        print(f"{text}: {run(board, text)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
