"""The binding against the built libraries on the simulated board.

The environment must be set before a library is loaded: TX390_BUS=sim (the library takes its
ports from the simulated board) and TX390_LIBRARY_DIR (where the libraries and libtx390sim.so
lie). The CTest entry python.binding sets both, with TX390_SIM=mode=fast.
"""

import os

import pytest

import tx390
from simboard import LIBRARY_DIR, Sim


def pytest_configure(config):
    if os.environ.get("TX390_BUS") != "sim" or not LIBRARY_DIR:
        raise pytest.UsageError(
            "the binding's tests run on the simulated board: "
            "set TX390_BUS=sim and TX390_LIBRARY_DIR=<build>/lib"
        )


@pytest.fixture(scope="session")
def sim():
    return Sim(os.path.join(LIBRARY_DIR, "libtx390sim.so"))


@pytest.fixture(params=tx390.GENERATIONS)
def generation(request):
    return request.param


@pytest.fixture
def board(generation, sim):
    """The generation's library on a board fresh from power-up. A test narrows the generations
    with @pytest.mark.parametrize("generation", [...])."""
    b = tx390.Board(generation)
    sim.power_up(b)
    return b
