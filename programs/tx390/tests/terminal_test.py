"""tx390 shell in a real pseudo-terminal: the prompt, history recall with the up arrow, Tab
completion of the mnemonics, Ctrl-C at the prompt and Ctrl-C during a wait (which stops the
axis) and an edge search;
and record's
progress line on a terminal; Ctrl-C ending a script read from a pipe.

usage: terminal_test.py <tx390>   (exit status 77: skipped, with the reason on stdout)
"""

import os
import re
import select
import signal
import subprocess
import sys
import time

try:
    import pty
except ImportError:  # not on this platform
    print("skipped: Python's pty module is not available")
    sys.exit(77)

PROMPT = "tx390[c]> "
# Generous: only a program that hangs runs into it.
PATIENCE = 20.0


class Terminal:
    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(argv[0], argv, env)
        self.seen = ""

    def send(self, text):
        os.write(self.fd, text.encode())

    def expect(self, pattern):
        """Reads until the output since the last match matches pattern; returns the match."""
        deadline = time.monotonic() + PATIENCE
        regex = re.compile(pattern, re.S)
        while True:
            found = regex.search(self.seen)
            if found:
                self.seen = self.seen[found.end():]
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no {pattern!r} in the terminal; it shows:\n{self.seen!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError(f"tx390 ended before {pattern!r}:\n{self.seen!r}")
                self.seen += chunk.decode(errors="replace")

    def finish(self):
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)


def read_number(term, query):
    """Runs a query at the prompt, such as 1TP, and returns the number it reports."""
    term.send(query + "\r")
    return int(term.expect(re.escape(query) + r"\r\n" + re.escape(query) + r":(-?[0-9]+)\r\n"
                           + re.escape(PROMPT)).group(1))


def main():
    program = sys.argv[1]
    env = dict(os.environ)
    env.pop("TX390_TRACE", None)
    # Real time: the wait below lasts as long as the move would.
    term = Terminal([program, "--bus", "sim", "--sim", "mode=realtime", "shell"], env)
    prompt = re.escape(PROMPT)

    term.expect(prompt)
    term.send("1TP\r")
    term.expect(r"1TP:0\r\n" + prompt)

    # The up arrow brings the last line back; Return runs it again.
    term.send("\x1b[A")
    term.expect(r"1TP")
    term.send("\r")
    term.expect(r"1TP:0\r\n" + prompt)

    # Tab twice after "S" lists the mnemonics that begin with S, the SV family among them.
    term.send("S\t\t")
    listing = term.expect(r"(.*?)" + prompt).group(1)
    for mnemonic in ("SV", "SA", "SAN", "SAF", "SMO", "SB", "SOP", "SOH", "SST"):
        if not re.search(rf"\b{mnemonic}\b", listing):
            raise AssertionError(f"completion of S lacks {mnemonic}:\n{listing!r}")
    if re.search(r"\bTP\b", listing):
        raise AssertionError(f"completion of S offers TP:\n{listing!r}")
    # Ctrl-C at the prompt drops the typed line: the next command runs alone.
    term.send("\x03")
    term.expect(r"\^C\r?\n" + prompt)
    term.send("1TT\r")
    term.expect(r"1TT:0\r\n" + prompt)
    # A line longer than the shell takes (a paste gone wrong) is not run, and said so; the
    # next line is read on its own.
    term.send("1MA" + "0" * 5000 + "\r")
    term.expect(r"tx390: the line is longer than 4096 characters; it was not run\r\n" + prompt)
    term.send("1TT\r")
    term.expect(r"1TT:0\r\n" + prompt)

    # A move of 100000 counts at 100 counts/s lasts about 1000 s; Ctrl-C ends its wait.
    term.send("1SV100\r")
    term.expect(r"1SV:\r\n" + prompt)
    term.send("1SA100000\r")
    term.expect(r"1SA:\r\n" + prompt)
    term.send("1MA100000\r")
    term.expect(r"1MA:\r\n" + prompt)
    term.send("1WS\r")
    term.expect(r"1WS\r\n")
    time.sleep(0.3)  # into the wait; it would go on for many seconds
    term.send("\x03")
    term.expect(r"tx390: 1WS: Wait canceled; error status 233[^\r\n]*; axis 1 stopped \(1ST\)\r\n"
                + prompt)
    # Stopped: the target is where the axis stands, and it stays there (the servo may dither by
    # one count). Left moving, it would go on at 100 counts/s.
    first = read_number(term, "1TP")
    time.sleep(0.3)
    if abs(read_number(term, "1TP") - first) > 1 or abs(read_number(term, "1TT") - first) > 1:
        raise AssertionError("axis 1 still moves after its canceled wait")
    # An edge search at 100 counts/s toward a reference 1000000 counts away: Ctrl-C ends it.
    term.send("1FEP\r")
    term.expect(r"1FEP\r\n")
    time.sleep(0.3)
    term.send("\x03")
    term.expect(r"tx390: 1FEP: Find Edge canceled. error status 230[^\r\n]*\r\n" + prompt)
    # The program goes on, and takes commands.
    term.send("1ST\r")
    term.expect(r"1ST:\r\n" + prompt)

    term.send("quit\r")
    status = term.finish()
    if status != 0:
        raise AssertionError(f"exit status {status} after quit")

    # record tells its progress on stderr when that is a terminal (the CSV goes to a file).
    csv = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"tx390_terminal_{os.getpid()}.csv")
    term = Terminal([program, "--bus", "sim", "--sim", "mode=fast", "record", "1",
                     "--run", "1SA800000", "--run", "1SV80000", "--run", "1MA20000",
                     "-o", csv], env)
    term.expect(r"recorded [1-9][0-9]* samples over [1-9][0-9]* ms *\r\n")
    status = term.finish()
    os.remove(csv)
    if status != 0:
        raise AssertionError(f"record: exit status {status}")
    # A script read from a pipe: Ctrl-C (SIGINT) while it waits for its next line ends it with
    # status 130, as a shell's script ends.
    script = subprocess.Popen([program, "--bus", "sim", "--sim", "mode=fast", "shell"], env=env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    script.stdin.write("1TP\n")
    script.stdin.flush()
    line = script.stdout.readline()
    if line != "1TP:0\n":
        raise AssertionError(f"script: {line!r} instead of the report of 1TP")
    script.send_signal(signal.SIGINT)
    status = script.wait(timeout=PATIENCE)
    script.stdin.close()
    if status != 130:
        raise AssertionError(f"script: exit status {status} after Ctrl-C, not 130")
    print("ok")


if __name__ == "__main__":
    main()
