"""The test suite's server (conftest.Server) for the programs beside the suite: the checks that
CTest runs as scripts, the packaging test and the measurements in bench/."""

import contextlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import conftest  # noqa: E402

STAGE = conftest.STAGE


@contextlib.contextmanager
def server(program, directory, *options, trace=False):
    """tx390-tango (program) on the simulated board, on a free loopback port, stopped at the
    end; its output (and with trace its bus trace) in directory."""
    conftest.SERVER = program
    s = conftest.Server(directory, *options, trace=trace)
    try:
        yield s
    finally:
        s.stop()


def stage_server(program, directory, *options):
    """A server on the test stage (four axes in mm), its settings loaded, in real time."""
    return server(program, directory, "--profile", STAGE, "--load-settings", "--sim",
                  "mode=realtime", *options)
