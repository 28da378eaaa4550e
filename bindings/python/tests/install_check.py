"""The CTest entry python.venv_install: the package installed as its README says, into a fresh
virtual environment, offline, and used from there on the simulated board.

    install_check.py <work dir> <package source> <library dir> <project version>
"""

import importlib.util
import os
import shutil
import subprocess
import sys

SKIPPED = 77
# What an offline install needs from the interpreter: venv's pip (python3-venv), and the build
# backend with its wheel command (python3-setuptools, python3-wheel).
NEEDED = {"ensurepip": "python3-venv", "setuptools": "python3-setuptools", "wheel": "python3-wheel"}

USE = r"""
import os, sys, pathlib, tx390
package = pathlib.Path(tx390.__file__).resolve().parent
assert package.is_relative_to(pathlib.Path(sys.prefix).resolve()), f"not the venv's: {package}"
assert (package / "py.typed").is_file(), "py.typed is installed"
assert tx390.__version__ == sys.argv[1], (tx390.__version__, sys.argv[1])
board = tx390.Board()
board.init()
board.init_axis(1)
board.set_velocity(1, 80000)
board.set_acceleration(1, 25)
board.move_abs(1, 5000)
assert board.wait_stop(1, timeout=60) is tx390.WaitResult.AT_TARGET
assert abs(board.position(1) - 5000) <= 1, board.position(1)
try:
    board.position(9)
    raise AssertionError("axis 9 was taken")
except ValueError:
    pass
try:
    board.command("XY")
    raise AssertionError("XY was taken")
except tx390.CommandError as error:
    assert error.report.startswith("ERROR[translate]: Command not found: "), error.report
print("tx390", tx390.__version__, "from", package, "moved axis 1 to", board.position(1))
"""


def run(*command, **options):
    print("+", " ".join(str(part) for part in command), flush=True)
    subprocess.run(command, check=True, **options)


def main(work, source, library_dir, version):
    missing = [name for module, name in NEEDED.items() if not importlib.util.find_spec(module)]
    if missing:
        print(f"SKIPPED: {sys.executable} lacks what an offline install needs: "
              + ", ".join(missing))
        sys.exit(SKIPPED)
    shutil.rmtree(work, ignore_errors=True)
    # A copy: pip builds in the tree it is given, and the source tree stays clean.
    copy = os.path.join(work, "tx390-src")
    shutil.copytree(
        source,
        copy,
        ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__", ".mypy_cache"),
    )
    environment = os.path.join(work, "venv")
    run(sys.executable, "-m", "venv", "--system-site-packages", environment)
    python = os.path.join(environment, "bin", "python")
    run(python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
        "--disable-pip-version-check", "--quiet", copy)
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.update(TX390_BUS="sim", TX390_SIM="mode=fast", TX390_LIBRARY_DIR=library_dir)
    # From the work directory, so that nothing but the installed package can be imported.
    run(python, "-c", USE, version, cwd=work, env=env)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
