#!/usr/bin/python3
"""tx390-tango-form: a Taurus form on the axes of a tx390-tango server.

One column per axis (its State, Position with a field to move it, Moving, PositionError,
Velocity and the switches) and a Stop button under each, with the board's StopAll below them.

    tx390-tango-form --port 10001 --nodb          a server started with -nodb on 127.0.0.1:10001
    tx390-tango-form                              the devices of the Tango database (TANGO_HOST)
    tx390-tango-form --nodb --port 10001 --poll 200   through an SSH tunnel of that port

--screenshot FILE waits until every field shows its value, grabs the window from the X screen
into FILE (PNG) and exits; --listing FILE writes what the form shows, one row a line (device,
its column's title, attribute, label, whether it has a field to write, unit), for a test to compare with the committed one.
"""

import argparse
import sys
import warnings

# Debian's numpy warns on a name that PyTango still uses; it means nothing to the user.
warnings.filterwarnings("ignore", category=DeprecationWarning)

AXIS_DEVICE = "tx390/axis/{}"
BOARD_DEVICE = "tx390/board/1"
# The rows of an axis column, top to bottom.
AXIS_ATTRIBUTES = ("State", "Position", "Moving", "PositionError", "Velocity",
                   "PositiveLimit", "NegativeLimit", "ReferenceSwitch")
# The one row with a field to write: a move. The settings (Velocity) are shown only: the server
# gives a setting loaded from the profile no write value, which a field would show as 0.
WRITABLE = ("Position",)
AXIS_COMMANDS = ("Stop",)
BOARD_COMMANDS = ("StopAll",)
# How long --screenshot waits for the values before it gives up (the server must be running).
SCREENSHOT_TIMEOUT_S = 30.0
EXIT_NO_TAURUS = 3
EXIT_NO_VALUES = 4


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="tx390-tango-form",
        description="A Taurus form on the axes of a tx390-tango server.")
    parser.add_argument("--host", default="127.0.0.1",
                        help="the server's host (default 127.0.0.1; with the database: "
                             "the database's host from TANGO_HOST when --port is not given)")
    parser.add_argument("--port", type=int,
                        help="the server's port with --nodb, else the database's port")
    parser.add_argument("--nodb", action="store_true",
                        help="the server runs without a database (-nodb): reach it directly "
                             "at --host:--port")
    parser.add_argument("--axes", default="1,2,3,4",
                        help="the axes to show, a comma list (default 1,2,3,4)")
    parser.add_argument("--poll", type=int, metavar="MS",
                        help="read every MS ms instead of taking the server's events: through "
                             "an SSH tunnel of the server's port, where the events cannot pass")
    parser.add_argument("--no-board", action="store_true",
                        help="leave out the board's StopAll (a server without the board device)")
    parser.add_argument("--screenshot", metavar="FILE",
                        help="grab the window into FILE (PNG) once every value shows, then exit")
    parser.add_argument("--listing", metavar="FILE",
                        help="write the form's rows into FILE (with --screenshot)")
    args = parser.parse_args(argv)
    try:
        args.axes = [int(a) for a in args.axes.split(",")]
    except ValueError:
        parser.error(f"--axes: '{args.axes}' is not a comma list of axis numbers")
    if any(not 1 <= a <= 4 for a in args.axes) or len(set(args.axes)) != len(args.axes):
        parser.error("--axes: each axis once, 1 to 4")
    if args.nodb and args.port is None:
        parser.error("--nodb needs --port: the server's own port")
    if args.poll is not None and args.poll < 10:
        parser.error("--poll: at least 10 ms")
    if args.listing and not args.screenshot:
        parser.error("--listing goes with --screenshot")
    return args


def device_model(device, host, port, nodb):
    """The Taurus name of a device: through the database (TANGO_HOST unless --port says where),
    or directly at the server's port without one."""
    if nodb:
        # Taurus's own scheme for a server without a database: it takes the attributes of a
        # device named so, where "tango://...#dbase=no" serves the device alone.
        return f"tango-nodb://{host}:{port}/{device}"
    if port is not None:
        return f"tango://{host}:{port}/{device}"
    return device


def axis_title(device, axis):
    """"Axis 1: x, mm" from the profile's name and unit, as the server tells them; "Axis 1"
    from a server that does not answer yet."""
    import taurus
    try:
        proxy = taurus.Device(device).getDeviceProxy()
        name, unit = (proxy.read_attribute(a).value for a in ("AxisName", "Unit"))
    except Exception:  # the form still comes up, and its rows show the server's absence
        return f"Axis {axis}"
    return f"Axis {axis}: {name}, {unit}"


def attribute_of(item):
    """The attribute a row of a form shows, from its model's name."""
    return item.getModelName().rsplit("/", 1)[-1]


def build_window(args):
    from taurus.external.qt import Qt
    from taurus.qt.qtgui.button import TaurusCommandButton
    from taurus.qt.qtgui.panel import TaurusForm

    window = Qt.QWidget()
    window.setWindowTitle("tx390-tango")
    outer = Qt.QVBoxLayout(window)
    # Two axes a row: four side by side are wider than a laptop's screen.
    grid = Qt.QGridLayout()
    outer.addLayout(grid)
    forms = []
    for index, axis in enumerate(args.axes):
        device = device_model(AXIS_DEVICE.format(axis), args.host, args.port, args.nodb)
        box = Qt.QGroupBox(axis_title(device, axis))
        column = Qt.QVBoxLayout(box)
        form = TaurusForm(withButtons=False)
        form.setModel([f"{device}/{a}" for a in AXIS_ATTRIBUTES])
        for item in form.getItems():
            if attribute_of(item) not in WRITABLE:
                item.setWriteWidgetClass(None)
        # The whole column at once, no scrolling inside it.
        rows = form.scrollArea.widget()
        form.scrollArea.setMinimumHeight(rows.sizeHint().height() + 4)
        form.scrollArea.setMinimumWidth(rows.sizeHint().width() + 4)
        column.addWidget(form)
        for name in AXIS_COMMANDS:
            button = TaurusCommandButton(command=name, text=name)
            button.setModel(device)
            column.addWidget(button)
        grid.addWidget(box, index // 2, index % 2)
        forms.append((AXIS_DEVICE.format(axis), box.title(), form))
    if not args.no_board:
        board = device_model(BOARD_DEVICE, args.host, args.port, args.nodb)
        for name in BOARD_COMMANDS:
            button = TaurusCommandButton(command=name, text=f"{name} (every axis)")
            button.setModel(board)
            outer.addWidget(button)
    return window, forms


def form_rows(forms):
    """(device, column title, attribute, label, "write" or "read", unit) of every row, as the
    form shows them."""
    rows = []
    for device, title, form in forms:
        for item in form.getItems():
            attribute = attribute_of(item)
            field = "write" if item.writeWidget() is not None else "read"
            units = item.unitsWidget()
            unit = units.text() if units is not None else ""
            rows.append((device, title, attribute, item.labelWidget().text(), field, unit))
    return rows


def values_shown(forms):
    """Whether every row has read its attribute (a row that has not shows no value yet)."""
    for _, _, form in forms:
        for item in form.getItems():
            attr = item.getModelObj()
            if attr is None:
                return False
            try:
                value = attr.read(cache=True)
            except Exception:  # not connected yet, or the server refused: not shown
                return False
            if value is None or value.rvalue is None:
                return False
    return True


def take_screenshot(app, window, forms, args):
    """Waits for the values, then grabs the window from the screen and exits the event loop."""
    import time
    from taurus.external.qt import Qt

    deadline = time.monotonic() + SCREENSHOT_TIMEOUT_S
    timer = Qt.QTimer()

    def poll():
        if not values_shown(forms):
            if time.monotonic() > deadline:
                print("tx390-tango-form: the values did not come; no screenshot",
                      file=sys.stderr)
                app.exit(EXIT_NO_VALUES)
            return
        timer.stop()
        # Let the last values paint before the grab.
        for _ in range(5):
            app.processEvents()
        image = app.primaryScreen().grabWindow(window.winId())
        if not image.save(args.screenshot, "PNG"):
            print(f"tx390-tango-form: cannot write {args.screenshot}", file=sys.stderr)
            app.exit(1)
            return
        if args.listing:
            with open(args.listing, "w") as out:
                for row in form_rows(forms):
                    out.write("\t".join(row) + "\n")
        app.exit(0)

    timer.timeout.connect(poll)
    timer.start(100)
    return timer


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        from taurus.qt.qtgui.application import TaurusApplication
    except ImportError as e:
        print(f"tx390-tango-form: Taurus is missing ({e}): install Debian's python3-taurus",
              file=sys.stderr)
        return EXIT_NO_TAURUS

    app = TaurusApplication(sys.argv[:1], cmd_line_parser=None, app_name="tx390-tango-form")
    if args.poll is not None:
        import taurus
        factory = taurus.Factory("tango")
        factory.set_tango_subscribe_enabled(False)
        factory.changeDefaultPollingPeriod(args.poll)
    window, forms = build_window(args)
    window.show()
    timer = take_screenshot(app, window, forms, args) if args.screenshot else None
    status = app.exec_()
    del timer
    return status


if __name__ == "__main__":
    sys.exit(main())
