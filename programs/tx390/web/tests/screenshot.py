"""The README's picture of the console: the Axes tab on the simulated board with the axes
moved to known places. Regenerate it with

    TX390=out/default/bin/tx390 /usr/bin/python3 programs/tx390/web/tests/screenshot.py \\
        docs/images/web_console.png

The browser tests make the same picture (web_browser_test.py), so that it cannot drift from the
page."""

import os
import struct
import sys
import tempfile

import webtest

# Where the picture puts the axes, as the board reports them: x at 12.5 mm, phi at -45 deg,
# axis 3 at 2500 counts.
PLACES = {1: 12500, 2: -4500, 3: 2500}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def make(server, driver, path):
    """Puts the axes in place through server, shows the page in driver and saves it at path;
    the board's positions of the axes then, in counts."""
    server.take_control()
    for axis, counts in PLACES.items():
        server.command(f"{axis}SV50000")
        server.command(f"{axis}SA400")
        server.command(f"{axis}MA{counts}")
    server.command("0WS")
    # Where the board says they came to rest (within a count or two of the target).
    board = {axis: int(server.command(f"{axis}TP").split(":")[1]) for axis in PLACES}
    server.unwatch()
    driver.get(server.url)
    for axis, counts in board.items():
        webtest.wait_until(lambda a=axis, c=counts: _text(driver, f"counts-{a}") == str(c),
                           what=f"axis {axis} at {counts} on the page")
    webtest.wait_until(lambda: _text(driver, "control-state") == "in control",
                       what="the page in control")
    driver.save_screenshot(path)
    return board


def _text(driver, id_):
    found = driver.find_elements("id", id_)
    return found[0].text if found else None


def main():
    path = sys.argv[1]
    server = webtest.Server()
    driver = webtest.browser(tempfile.mkdtemp(prefix="web-shot-"))
    try:
        make(server, driver, os.path.abspath(path))
    finally:
        driver.quit()
        server.close()
    print(f"{path}: {png_size(path)[0]}x{png_size(path)[1]}")


if __name__ == "__main__":
    main()
