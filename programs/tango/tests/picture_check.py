"""form_screenshot's verdict on a picture: a blank screen, a window that never painted and a
picture too small are refused, the form's picture is taken."""

import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from form_screenshot import image_problems  # noqa: E402

QtGui = pytest.importorskip("PyQt5.QtGui")
FORM_PICTURE = os.path.join(HERE, "..", "..", "..", "docs", "images", "tango_form.png")


def painted(path, width, height, paint):
    image = QtGui.QImage(width, height, QtGui.QImage.Format_RGB32)
    image.fill(QtGui.QColor("black"))
    paint(image)
    assert image.save(str(path), "PNG")
    return str(path)


def nothing(image):
    pass


def grey_window_with_a_line(image):
    # A window's background with one row of text-like pixels: mostly one colour.
    image.fill(QtGui.QColor(239, 239, 239))
    for x in range(0, image.width(), 3):
        image.setPixelColor(x, 10, QtGui.QColor(x % 256, 0, 0))


def noise(image):
    for y in range(image.height()):
        for x in range(image.width()):
            image.setPixelColor(x, y, QtGui.QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256))


@pytest.mark.parametrize("size, paint, expected", [
    ((800, 600), nothing, "colours: a blank screen"),
    ((800, 600), grey_window_with_a_line, "one colour: the form did not paint"),
    ((200, 100), noise, "smaller than"),
])
def test_a_picture_that_is_no_form_is_refused(tmp_path, size, paint, expected):
    problems = image_problems(painted(tmp_path / "p.png", *size, paint))
    assert any(expected in p for p in problems), problems


def test_the_forms_picture_is_taken():
    assert image_problems(FORM_PICTURE) == []


def test_a_file_that_is_no_image_is_refused(tmp_path):
    path = tmp_path / "p.png"
    path.write_text("not a picture")
    assert image_problems(str(path)) == [f"{path} is not an image"]
