"""The binding against the built libraries on the simulated board.

The environment must be set before a library is loaded: simboard sets TX390_BUS=sim,
TX390_SIM=mode=fast and TX390_LIBRARY_DIR (the default preset's out/default/lib) unless they
are set already, so `python3 -m pytest bindings/python/tests` runs after a default build. The
CTest entry python.binding sets all three itself.
"""

import os

import pytest

from simboard import LIBRARY_DIR, Sim  # first: it sets the environment

import tx390  # noqa: E402


def pytest_configure(config):
    if os.environ.get("TX390_BUS") != "sim":
        raise pytest.UsageError("the binding's tests run on the simulated board: TX390_BUS=sim")
    if not os.path.exists(os.path.join(LIBRARY_DIR, "libtx390sim.so")):
        raise pytest.UsageError(
            f"no simulated board in {LIBRARY_DIR}: build first "
            "(cmake --preset default && cmake --build --preset default -j3) "
            "or set TX390_LIBRARY_DIR=<build>/lib (absolute)"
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
