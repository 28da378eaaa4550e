"""The CTest entry python.mypy: mypy in strict mode (pyproject.toml) on the package and its
examples, run by this interpreter, so that Debian's mypy checks with Debian's Python. Without
mypy the check is skipped (exit status 77) and says why.

    run_mypy.py <cache dir>      (from bindings/python)
"""

import importlib.util
import subprocess
import sys

SKIPPED = 77

if __name__ == "__main__":
    if importlib.util.find_spec("mypy") is None:
        print(f"SKIPPED: {sys.executable} cannot import mypy (install the Debian package mypy)")
        sys.exit(SKIPPED)
    command = [sys.executable, "-m", "mypy", "--strict", "--cache-dir", sys.argv[1]]
    sys.exit(subprocess.call(command + ["tx390", "examples"]))
