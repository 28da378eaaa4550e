#!/usr/bin/python3
"""Mutation check of the command tables and opcode vocabularies (run on demand, not by CI).

Each entry of MUTATIONS is a one-entry change to a table or shape list of the library or of the
simulated chip: a misreading that a test must catch. The script copies the source tree into a
scratch directory, builds it there once (Debug, without optimisation: the build is what takes the
time), then for each change: applies it, rebuilds what changed, runs the tests, and restores the
file. A change that no test fails on is printed as a survivor; the exit status is 1 when one
survived, 0 when every change was caught.

    scripts/mutation-check.py [--scratch DIR] [--jobs N] [--only TEXT] [--exclude LABELS] [--list]

--only runs the changes whose description contains TEXT. --exclude leaves out the tests with
these labels (a CTest regular expression; default "packaging|python|ci"): with "docs|packaging|python|ci"
the reference pages, which also hold every row, do not stand in for the table tests. A change that the build itself refuses
(a compile-time check) counts as caught, and is shown so.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

TABLE = "src/chip/table_full.h"
TABLE_A = "src/chip/table_a.h"
SHAPES = "src/port/protocol.h"
PROTOCOL = "src/port/protocol.cpp"
CHIP = "sim/src/qmc_shapes.h"
BOARD = "sim/src/board.cpp"

# (description, file, [(old text, new text), ...]); each old text must occur exactly once.
MUTATIONS = [
    # The five that once survived every test.
    ('"GPE:" reads 84 instead of 85', TABLE,
     [('make_entry(0x0255, "GPE:")', 'make_entry(0x0254, "GPE:")')]),
    ('"SMA:" sends 6 instead of 21', TABLE,
     [('make_entry(0x0C15, "SMA:")', 'make_entry(0x0C06, "SMA:")')]),
    ('"GF:" and "GL:" swapped', TABLE,
     [('make_entry(0x0254, "GF:"),  make_entry(0x0253, "GL:")',
       'make_entry(0x0253, "GF:"),  make_entry(0x0254, "GL:")')]),
    ("setQMC refuses 104", SHAPES,
     [("43, 47, 50, 56, 91, 98, 102, 104})", "43, 47, 50, 56, 91, 98, 102})")]),
    ("the simulated newer chip takes 98 as a two-word command", CHIP,
     [(".two_word = {16, 17, 18, 19, 20, 22, 77},", ".two_word = {16, 17, 18, 19, 20, 22, 77, 98},"),
      (".one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},",
       ".one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 102, 104},")]),
    ("both simulated chips take 98 as a two-word command", CHIP,
     [(".two_word = {16, 17, 18, 19, 20, 22, 77},", ".two_word = {16, 17, 18, 19, 20, 22, 77, 98},"),
      (".one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},",
       ".one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 102, 104},"),
      (".two_word = {16, 17, 18, 19, 20, 22},", ".two_word = {16, 17, 18, 19, 20, 22, 98},"),
      (".one_word = {21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},",
       ".one_word = {21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 102, 104},")]),
    # One row of each class.
    ('class 0x01: "SFP:" sends 34', TABLE, [('make_entry(0x0121, "SFP:")', 'make_entry(0x0122, "SFP:")')]),
    ('class 0x02: "GIM:" reads 87', TABLE, [('make_entry(0x0256, "GIM:")', 'make_entry(0x0257, "GIM:")')]),
    ('class 0x0C: "RTI:" sends 51', TABLE, [('make_entry(0x0C32, "RTI:")', 'make_entry(0x0C33, "RTI:")')]),
    ('class 0x04: "TL:" reads 74', TABLE, [('make_entry(0x044C, "TL:")', 'make_entry(0x044A, "TL:")')]),
    ('class 0x05: "GPV:" a plain read', TABLE, [('make_entry(0x051E, "GPV:")', 'make_entry(0x021E, "GPV:")')]),
    ('class 0x0E: "SA:" a plain parameter', TABLE, [('make_entry(0x0E12, "SA:")', 'make_entry(0x0C12, "SA:")')]),
    ('class 0x0F: "SRA:" a velocity write', TABLE, [('make_entry(0x0F14, "SRA:")', 'make_entry(0x0E14, "SRA:")')]),
    ('class 0x06: "GJ:" a plain read', TABLE, [('make_entry(0x0658, "GJ:")', 'make_entry(0x0258, "GJ:")')]),
    ('class 0x10: "SJ:" a plain parameter', TABLE, [('make_entry(0x1013, "SJ:")', 'make_entry(0x0C13, "SJ:")')]),
    ('class 0x14: "WA:" runs 231', TABLE, [('make_entry(0x14E8, "WA:")', 'make_entry(0x14E7, "WA:")')]),
    ('class 0x14: "CN:" runs "CF:"', TABLE, [('make_entry(0x14EC, "CN:")', 'make_entry(0x14ED, "CN:")')]),
    ('"RT: " loses its blank', TABLE, [('make_entry(0x0139, "RT: ")', 'make_entry(0x0139, "RT:")')]),
    ('"DP:" and "DD:" change places', TABLE,
     [('make_entry(0x0C25, "DP:"),\n    make_entry(0x0C27, "DD:")',
       'make_entry(0x0C27, "DD:"),\n    make_entry(0x0C25, "DP:")')]),
    # axdrv_a's table.
    ('axdrv_a: "MN:" library-level', TABLE_A, [('make_entry(0x0143, "MN:")', 'make_entry(0x1443, "MN:")')]),
    ('axdrv_a: "GV:" reads 89', TABLE_A, [('make_entry(0x025A, "GV:")', 'make_entry(0x0259, "GV:")')]),
    ('axdrv_a: "DV:" sends 43', TABLE_A, [('make_entry(0x0C2A, "DV:")', 'make_entry(0x0C2B, "DV:")')]),
    ('axdrv_a: "SOT:" sends 60', TABLE_A, [('make_entry(0x013D, "SOT:")', 'make_entry(0x013C, "SOT:")')]),
    ('axdrv_a: "CLP:" library-level', TABLE_A, [('make_entry(0x0146, "CLP:")', 'make_entry(0x1446, "CLP:")')]),
    # The library's shapes: each shape once, and the oldest generation's exceptions.
    ("two-word: 22 refused", SHAPES,
     [("for (int op : {16, 17, 18, 19, 20, 22, 77})", "for (int op : {16, 17, 18, 19, 20, 77})")]),
    ("one-word: 42 refused", SHAPES,
     [("40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104}", "40, 41, 43, 47, 50, 56, 91, 98, 102, 104}")]),
    ("bare: 113 refused", SHAPES, [("93, 100, 101, 109, 112, 113})", "93, 100, 101, 109, 112})")]),
    ("long read: 88 refused", SHAPES,
     [("{29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89}) s[op] = ReplyShape::Long;",
       "{29, 30, 54, 55, 62, 74, 75, 76, 87, 89}) s[op] = ReplyShape::Long;")]),
    ("word read: 110 refused", SHAPES, [("97, 103, 108, 110})", "97, 103, 108})")]),
    ("signed word read: 58 refused", SHAPES,
     [("for (int op : {46, 58, 96}) s[op] = ReplyShape::SignedWord;",
       "for (int op : {46, 96}) s[op] = ReplyShape::SignedWord;")]),
    ("the update of one axis is 27", SHAPES,
     [("inline constexpr uint8_t kUpdateAxis = 26;", "inline constexpr uint8_t kUpdateAxis = 27;")]),
    ("InitAxis's gain default goes to \"DD:\"", "src/board/board.cpp",
     [('{kProportionalGain, 60}', '{kDerivativeGain, 60}')]),
    ("a bare command sends two data bytes", PROTOCOL,
     [("constexpr int kDataBytes[] = {0, 4, 2, 0};", "constexpr int kDataBytes[] = {0, 4, 2, 2};")]),
    ("axdrv_a: 61 a one-word command", SHAPES,
     [("s[61] = CommandShape::Bare;", "s[61] = CommandShape::OneWord;")]),
    ("axdrv_a: 6 not refused", SHAPES, [("s[6] = CommandShape::None;\n", "")]),
    ("axdrv_a: 77 not refused", SHAPES, [("s[77] = CommandShape::None;\n", "")]),
    ("axdrv_a: 5 not refused", SHAPES, [("s[5] = ReplyShape::None;\n", "")]),
    ("axdrv_a: 90 a long read", SHAPES, [("s[90] = ReplyShape::Word;", "s[90] = ReplyShape::Long;")]),
    ("axdrv_a: 96 signed", SHAPES, [("s[96] = ReplyShape::Word;", "s[96] = ReplyShape::SignedWord;")]),
    # The simulated chips' vocabularies.
    ("simulated newer chip: 104 unknown", CHIP,
     [(".one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102, 104},",
       ".one_word = {6, 21, 37, 38, 39, 40, 41, 42, 43, 47, 50, 56, 91, 98, 102},")]),
    ("simulated newer chip: 62 a word read", CHIP,
     [(".long_read = {29, 30, 54, 55, 62, 74, 75, 76, 87, 88, 89},\n    .word_read = {5, 48,",
       ".long_read = {29, 30, 54, 55, 74, 75, 76, 87, 88, 89},\n    .word_read = {5, 48, 62,")]),
    ("simulated newer chip: 96 an unsigned word", CHIP,
     [(".signed_word = {46, 58, 96},", ".signed_word = {46, 58},"),
      ("86, 97, 103, 108, 110},\n    .signed_word", "86, 96, 97, 103, 108, 110},\n    .signed_word")]),
    ("simulated older chip: 61 unknown", CHIP, [("59,  60, 61,", "59,  60,")]),
    ("simulated older chip: 90 unknown", CHIP, [("86, 90, 96, 97", "86, 96, 97")]),
    ("simulated older chip: 77 a two-word command", CHIP,
     [(".two_word = {16, 17, 18, 19, 20, 22},", ".two_word = {16, 17, 18, 19, 20, 22, 77},")]),
    ("simulated older chip: 90 reads nothing back", BOARD,
     [("kept<gain<5>>(42, 90),", "kept<gain<5>>(42, 0),")]),
]

# Tests that cannot see a table: the installed copy and the Python package (slow, and covered by
# the tests that run the same libraries directly), and the tree's own checks (the formatting
# check fails on any change that makes a line longer, a catch that says nothing of the tests).
EXCLUDED_LABELS = "packaging|python|ci"


def run(command, cwd, log):
    with open(log, "a") as out:
        out.write("$ " + " ".join(command) + "\n")
        out.flush()
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT).returncode


def copy_tree(source, scratch):
    """The tracked files of the source tree as they are now, over an earlier copy."""
    files = subprocess.run(["git", "ls-files", "-z"], cwd=source, check=True,
                           capture_output=True).stdout.decode().split("\0")
    for name in filter(None, files):
        src = os.path.join(source, name)
        dst = os.path.join(scratch, name)
        if not os.path.isfile(src):
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if not os.path.exists(dst) or open(src, "rb").read() != open(dst, "rb").read():
            # A fresh time stamp: what was built from the old content must be built again.
            shutil.copy(src, dst)


def changed(text, changes, path):
    """The text with each old part replaced; each must occur exactly once."""
    for old, new in changes:
        count = text.count(old)
        if count != 1:
            raise SystemExit(f"{path}: {old!r} occurs {count} times, not once")
        text = text.replace(old, new)
    return text


def failed_tests(log_text):
    """The names of the tests that ctest reported failed."""
    names = []
    for line in log_text.splitlines():
        if "***" in line and " Test " in line and "#" in line:
            names.append(line.split(":", 1)[1].split("...")[0].strip())
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scratch", default=os.path.join("/tmp", f"tx390-mutations-{os.getuid()}"))
    parser.add_argument("--jobs", default="3")
    parser.add_argument("--only", default="")
    parser.add_argument("--exclude", default=EXCLUDED_LABELS)
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    chosen = [m for m in MUTATIONS if args.only in m[0]]
    if args.list:
        for description, path, _ in chosen:
            print(f"{path}: {description}")
        return 0

    source = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True,
                            capture_output=True, text=True).stdout.strip()
    scratch = args.scratch
    build = os.path.join(scratch, "out", "mutations")
    log = os.path.join(scratch, "mutations.log")
    os.makedirs(scratch, exist_ok=True)
    open(log, "w").close()
    copy_tree(source, scratch)
    # Every change must apply to the tree as it is, before anything is built.
    for description, path, changes in chosen:
        changed(open(os.path.join(scratch, path)).read(), changes, path)

    print(f"scratch copy {scratch}, log {log}", flush=True)
    configure = ["cmake", "-S", scratch, "-B", build, "-DCMAKE_BUILD_TYPE=Debug",
                 "-DCMAKE_CXX_FLAGS_DEBUG=-O0", "-DCMAKE_C_FLAGS_DEBUG=-O0"]
    build_all = ["cmake", "--build", build, "-j", args.jobs]
    test_all = ["ctest", "--test-dir", build, "-j", args.jobs, "--timeout", "60",
                "--stop-on-failure", "-LE", args.exclude]
    if run(configure, scratch, log) != 0 or run(build_all, scratch, log) != 0:
        raise SystemExit(f"the unchanged tree does not build; see {log}")
    if run(test_all, scratch, log) != 0:
        raise SystemExit(f"the unchanged tree fails its tests; see {log}")

    survivors = []
    for number, (description, path, changes) in enumerate(chosen, 1):
        target = os.path.join(scratch, path)
        original = open(target).read()
        started = time.monotonic()
        try:
            with open(target, "w") as f:
                f.write(changed(original, changes, path))
            with open(log, "a") as out:
                out.write(f"\n==== {description}\n")
            if run(build_all, scratch, log) != 0:
                verdict = "caught by the build"
            else:
                before = os.path.getsize(log)
                tested = run(test_all, scratch, log)
                with open(log) as f:
                    f.seek(before)
                    failed = failed_tests(f.read())
                verdict = "caught by " + ", ".join(failed[:3]) if tested != 0 else "SURVIVED"
            if verdict == "SURVIVED":
                survivors.append(description)
        finally:
            with open(target, "w") as f:
                f.write(original)
        print(f"[{number}/{len(chosen)}] {verdict}: {description} ({path}, "
              f"{time.monotonic() - started:.0f} s)", flush=True)

    # Leave the scratch build matching the tree again.
    run(build_all, scratch, log)
    if survivors:
        print(f"\n{len(survivors)} of {len(chosen)} changes survived every test:")
        for description in survivors:
            print(f"  {description}")
        return 1
    print(f"\nevery one of the {len(chosen)} changes was caught")
    return 0


if __name__ == "__main__":
    sys.exit(main())
