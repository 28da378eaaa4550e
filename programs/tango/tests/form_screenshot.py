#!/usr/bin/python3
"""The Taurus form's screenshot for the README, taken under Xvfb (a real X screen) with the server
running on the simulated board, axis 1 in a move:

    form_screenshot.py SERVER OUTDIR [--expect LISTING]

writes OUTDIR/tango_form.png and OUTDIR/tango_form.txt (the form's rows), checks that the image
is not blank, and with --expect that the rows are the committed ones (docs/images/tango_form.txt),
so that a change of the form or of the server's attributes without a new picture fails. Exit 0
when all holds, 1 with what failed."""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from launch import stage_server  # noqa: E402

FORM = os.path.join(os.path.dirname(HERE), "tx390_taurus_form.py")
PYTHON = "/usr/bin/python3"
SCREEN = "1280x1024x24"
FORM_TIMEOUT_S = 120
# A screen that shows a form has many colours (text, LEDs, frames, antialiasing); a blank or
# a black one has one or two, a window that never painted one colour in nearly all of it.
MIN_COLOURS = 32
MAX_SHARE_OF_ONE_COLOUR = 0.9
MIN_SIZE = (400, 300)


class Xvfb:
    """An X server of its own for the form, on the first free display number."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()  # written once the server accepts clients
        if not number:
            self.process.wait()
            raise RuntimeError(f"Xvfb did not start (exit {self.process.returncode})")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def image_problems(path):
    """What makes the picture not a picture of a form; empty when it is one."""
    import numpy
    from PyQt5.QtGui import QImage

    image = QImage(path)
    if image.isNull():
        return [f"{path} is not an image"]
    problems = []
    if image.width() < MIN_SIZE[0] or image.height() < MIN_SIZE[1]:
        problems.append(f"{path} is {image.width()}x{image.height()}, smaller than "
                        f"{MIN_SIZE[0]}x{MIN_SIZE[1]}")
    image = image.convertToFormat(QImage.Format_RGB32)
    bits = image.constBits()
    bits.setsize(image.sizeInBytes())
    pixels = numpy.frombuffer(bits, dtype=numpy.uint32).reshape(image.height(), -1)
    pixels = pixels[:, :image.width()]
    colours, counts = numpy.unique(pixels, return_counts=True)
    if len(colours) < MIN_COLOURS:
        problems.append(f"{path} has {len(colours)} colours: a blank screen, not a form")
    share = counts.max() / pixels.size
    if share > MAX_SHARE_OF_ONE_COLOUR:
        problems.append(f"{path} is {share:.0%} one colour: the form did not paint")
    return problems


def take(server_program, outdir):
    png = os.path.join(outdir, "tango_form.png")
    listing = os.path.join(outdir, "tango_form.txt")
    with tempfile.TemporaryDirectory() as home, stage_server(server_program, home) as server, \
            Xvfb() as x:
        # A long move of axis 1, so that the picture shows one: 150 mm at 20 mm/s.
        server.axis(1).write_attribute("Position", 150.0)
        # Taurus keeps its settings under the home directory: a scratch one.
        env = dict(os.environ, DISPLAY=x.display, HOME=home, XDG_CONFIG_HOME=home,
                   XDG_RUNTIME_DIR=home)
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        form = subprocess.run(
            [PYTHON, FORM, "--nodb", "--port", str(server.port), "--screenshot", png,
             "--listing", listing],
            env=env, capture_output=True, text=True, timeout=FORM_TIMEOUT_S)
    if form.returncode != 0:
        return None, [f"the form exited with {form.returncode}:\n{form.stderr}"]
    return listing, image_problems(png)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("server", help="the tx390-tango program")
    parser.add_argument("outdir", help="where tango_form.png and tango_form.txt go")
    parser.add_argument("--expect", help="the committed rows the new ones must equal")
    args = parser.parse_args(argv)
    os.makedirs(args.outdir, exist_ok=True)
    listing, problems = take(args.server, args.outdir)
    if listing and args.expect:
        with open(listing) as new, open(args.expect) as committed:
            if new.read() != committed.read():
                problems.append(
                    f"the form's rows ({listing}) are not the committed ones ({args.expect}): "
                    "make the screenshot again (cmake --build out/default --target "
                    "tango_form_screenshot) and commit both")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
