"""One owner per board on Linux, with processes that load the libraries as an application does:
python3 two_processes_test.py <directory of libaxdrv_*.so.1>. Each case has a lock directory of
its own (TX390_LOCK_DIR), so nothing here meets a real board's owner or another test."""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

LIBRARIES = sys.argv.pop(1) if len(sys.argv) > 1 else ""

# A process on the board: loads the library, prints what Board_Installed answers, and holds the
# library until its standard input closes.
LOADER = (
    "import ctypes, sys\n"
    "lib = ctypes.CDLL(sys.argv[1])\n"
    "if len(sys.argv) > 2: lib.Set_BaseAddress(int(sys.argv[2], 0))\n"
    "print(lib.Board_Installed(), flush=True)\n"
    "sys.stdin.read()\n"
)


def library(generation):
    return os.path.join(LIBRARIES, f"libaxdrv_{generation}.so.1")


def busy_line(pid, base="0x210"):
    return f"tx390: the board at {base} is in use by process {pid}; running as a board that is absent"


class Loader:
    """A process holding the library loaded; its stderr is read when it ends."""

    def __init__(self, environment, generation="c", bus=None, base=None):
        env = dict(environment)
        if bus:
            env["TX390_BUS"] = bus
        args = [sys.executable, "-c", LOADER, library(generation)] + ([base] if base else [])
        self.process = subprocess.Popen(
            args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True,
        )
        self.pid = self.process.pid
        self.installed = int(self.process.stdout.readline())

    def end(self):
        _, err = self.process.communicate("", timeout=30)
        return [line for line in err.splitlines() if line.startswith("tx390:")]

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.communicate(timeout=30)


class OneOwnerPerBoard(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TX390_")}
        self.env["TX390_LOCK_DIR"] = self.directory.name

    def tearDown(self):
        self.directory.cleanup()

    def told(self, **kwargs):
        """The "tx390:" lines of a process that loads and ends at once, and its answer."""
        loader = Loader(self.env, **kwargs)
        return loader.end(), loader.installed

    def busy_lines(self, lines):
        return [line for line in lines if " in use by " in line]

    def test_a_second_loader_of_any_generation_is_refused_once_as_an_absent_board(self):
        for first, second in [("c", "c"), ("c", "b"), ("b", "a"), ("a", "c")]:
            with self.subTest(first=first, second=second):
                owner = Loader(self.env, generation=first)
                lines, installed = self.told(generation=second)
                self.assertEqual(self.busy_lines(lines), [busy_line(owner.pid)])
                self.assertEqual(installed, 0)
                # It asked for no ports: the only other line would be the owner's about them.
                self.assertEqual([line for line in lines if "I/O ports" in line], [])
                self.assertEqual(self.busy_lines(owner.end()), [])

    def test_the_lock_file_holds_the_owners_process_id(self):
        owner = Loader(self.env)
        with open(os.path.join(self.directory.name, "tx390-0x210.lock")) as f:
            self.assertEqual(f.read(), f"{owner.pid}\n")
        owner.end()

    def test_different_bases_do_not_conflict_and_a_move_frees_the_old_base(self):
        owner = Loader(self.env, base="0x300")  # took 0x210 at load, then moved
        self.assertEqual(self.busy_lines(self.told()[0]), [])
        lines, _ = self.told(base="0x300")
        self.assertEqual(self.busy_lines(lines), [busy_line(owner.pid, "0x300")])
        owner.end()

    def test_the_lock_goes_with_its_owner_ended_or_killed(self):
        for ending in (Loader.end, Loader.kill):
            with self.subTest(ending=ending.__name__):
                owner = Loader(self.env)
                ending(owner)
                self.assertEqual(self.busy_lines(self.told()[0]), [])

    def test_the_simulated_board_takes_no_lock(self):
        simulated = Loader(self.env, bus="sim")
        self.assertEqual(os.listdir(self.directory.name), [])
        self.assertEqual(self.busy_lines(self.told()[0]), [])
        owner = Loader(self.env)
        lines, installed = self.told(bus="sim")
        self.assertEqual((lines, installed), ([], 1))
        owner.end()
        simulated.end()

    def test_without_a_lock_directory_the_board_is_used_unlocked_saying_so_once(self):
        self.env["TX390_LOCK_DIR"] = os.path.join(self.directory.name, "missing")
        first = Loader(self.env)
        # Said once by each process, however many bases it moves to.
        lines, _ = self.told(base="0x300")
        self.assertEqual(self.busy_lines(lines), [])
        expected = (
            "tx390: cannot lock the board at 0x210 ("
            + os.path.join(self.directory.name, "missing", "tx390-0x210.lock")
            + ": No such file or directory); using it without the lock, so another process "
            "may use it at the same time"
        )
        self.assertEqual([line for line in lines if "cannot lock" in line], [expected])
        self.assertEqual(self.busy_lines(first.end()), [])


if __name__ == "__main__":
    if not LIBRARIES:
        sys.exit("usage: two_processes_test.py <directory of libaxdrv_*.so.1>")
    unittest.main()
