"""The examples, run as a user runs them, on the simulated board; and the package's metadata."""

import os
import pathlib
import subprocess
import sys

import pytest

import tx390
from simboard import PACKAGE_DIR, python_environment

EXAMPLES = pathlib.Path(PACKAGE_DIR) / "examples"


def run_example(name, *args, **environment):
    return subprocess.run(
        [sys.executable, str(EXAMPLES / name), *args],
        env=python_environment(**environment),
        capture_output=True,
        text=True,
    )


@pytest.mark.parametrize(
    "args, environment, status, out, err",
    [
        # The axis settles within a count of its target.
        (["20000"], {}, 0, "AT_TARGET: axis 1 at", ""),
        (["-3000", "--axis", "2"], {}, 0, "AT_TARGET: axis 2 at", ""),
        (["100", "--axis", "5"], {}, 2, "", "axis 5 is not installed"),
        (["100"], {"TX390_BUS": "none"}, 1, "", "no TX-390 board answers"),
        # At 1 count/s the move cannot end within the timeout.
        (["100000", "--velocity", "1", "--timeout", "0.1"], {}, 2, "", "did not end within 0.1 s"),
    ],
)
def test_move_and_wait(args, environment, status, out, err):
    done = run_example("move_and_wait.py", *args, **environment)
    assert (done.returncode, err in done.stderr) == (status, True), done
    if status == 0:
        words = done.stdout.split()
        assert words[:4] == out.split()[:4]
        assert int(words[4]) == pytest.approx(int(args[0]), abs=1)


def test_commands_shows_reports_and_error_reports():
    done = run_example("commands.py", "1SV80000", "1SA25", "1MA5000", "1WS", "1TP", "1XY")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[:4] == ["1SV80000: 1SV:", "1SA25: 1SA:", "1MA5000: 1MA:", "1WS: 1WS: "]
    assert lines[4] in ("1TP: 1TP:4999", "1TP: 1TP:5000", "1TP: 1TP:5001")
    assert lines[5] == (
        "1XY: error report 'ERROR[translate]: Command not found: 1XY' (code 101)"
    )


def test_the_version_is_the_packages_one_place():
    from tx390 import _version

    assert tx390.__version__ == _version.__version__
    assert tx390.__version__.split(".")[0] == str(_version.ABI_MAJOR)
    assert "libaxdrv_c.so." + str(_version.ABI_MAJOR) in tx390.library_file_names("c", "linux")


def test_the_package_says_it_is_typed():
    assert (pathlib.Path(tx390.__file__).parent / "py.typed").is_file()
    if sys.version_info >= (3, 11):
        import tomllib

        project = tomllib.loads((pathlib.Path(PACKAGE_DIR) / "pyproject.toml").read_text())
        assert project["tool"]["setuptools"]["package-data"]["tx390"] == ["py.typed"]
        assert project["project"]["dependencies"] == [], "the standard library only"
        assert "matplotlib" in project["project"]["optional-dependencies"]["plot"]
        assert os.path.exists(os.path.join(PACKAGE_DIR, project["project"]["readme"]))
