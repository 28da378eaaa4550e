#!/usr/bin/python3
"""A Position read of an axis device costs the bus what the export get_pos costs, and nothing
more: on the simulated board with the bus trace, the accesses a client's read adds to the
server's trace are those of one get_pos call of the same axis in a process of its own, with the
axis selected first (the read after another axis's) and without (the second read in a row).

    bus_cost.py SERVER LIBRARY_DIR WORKDIR

Exit 0 when they are the same, 1 naming the difference."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from launch import server  # noqa: E402

SIM = "mode=fast"  # every run alike: no timing in the accesses
# The reads, in order: axis 2 first, so that axis 1 is selected by the read after it.
READS = (2, 1, 1)
# The same calls of the export, from a process of its own.
REFERENCE = """
import ctypes, sys
library = ctypes.CDLL(sys.argv[1])
for axis in map(int, sys.argv[2:]):
    library.get_pos(axis)
"""
# A call of an export, or the library's load step, which makes accesses of its own.
CALL = re.compile(r"^# (?:call (\w+)\((.*)\)|load (\w+))$")
ACCESS = re.compile(r"^(in|out) \w+ \d+(\*(\d+))?$")


def story(path):
    """The trace's lines, without the blank comment that pads a file still being written."""
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip() not in ("", "#")]


def calls(lines):
    """[(export, arguments, [access lines])] of the calls in lines, each access spelled out
    once per repetition (a run 'in command 128*3' is three)."""
    found = []
    for line in lines:
        call = CALL.match(line)
        if call:
            found.append((call.group(1) or "load", call.group(2) or call.group(3), []))
            continue
        access = ACCESS.match(line)
        if access:
            if not found:
                raise AssertionError(f"an access outside any call: {line}")
            repeat = int(access.group(3) or 1)
            found[-1][2].extend([line.split("*")[0]] * repeat)
        elif not line.startswith("#"):
            raise AssertionError(f"not a trace line: {line}")
    return found


def bus_calls(lines):
    """The calls that reached the bus: (export, arguments, accesses)."""
    return [c for c in calls(lines) if c[2]]


def server_reads(program, workdir):
    """The bus calls of each client read of READS, from the server's trace."""
    per_read = []
    with server(program, workdir, "--sim", SIM, trace=True) as s:
        proxies = {a: s.axis(a) for a in set(READS)}
        for axis in READS:
            before = len(story(s.trace))
            proxies[axis].read_attribute("Position")
            per_read.append(bus_calls(story(s.trace)[before:]))
    return per_read


def reference_calls(library_dir, workdir):
    trace = os.path.join(workdir, "reference.trace")
    if os.path.exists(trace):
        os.remove(trace)
    env = dict(os.environ, TX390_BUS="sim", TX390_SIM=SIM, TX390_TRACE=trace)
    library = os.path.join(library_dir, "libaxdrv_c.so.1")
    subprocess.run([sys.executable, "-c", REFERENCE, library, *map(str, READS)], env=env,
                   check=True)
    return [c for c in bus_calls(story(trace)) if c[0] == "get_pos"]


def main(argv):
    program, library_dir, workdir = argv
    os.makedirs(workdir, exist_ok=True)
    reads = server_reads(program, workdir)
    reference = reference_calls(library_dir, workdir)
    problems = []
    if len(reference) != len(READS):
        problems.append(f"the reference made {len(reference)} get_pos calls, not {len(READS)}")
    for axis, read, expected in zip(READS, reads, reference):
        names = [f"{c[0]}({c[1]})" for c in read]
        if names != [f"get_pos({axis})"]:
            problems.append(f"a Position read of axis {axis} made these calls on the bus: "
                            f"{names or 'none'}; one get_pos({axis}) expected")
        elif read[0][2] != expected[2]:
            problems.append(f"a Position read of axis {axis}: {len(read[0][2])} accesses "
                            f"{read[0][2]}, get_pos({axis}) makes {len(expected[2])} "
                            f"{expected[2]}")
        else:
            print(f"Position of axis {axis}: get_pos({axis}) and its {len(expected[2])} "
                  "accesses, as the export's own call")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
