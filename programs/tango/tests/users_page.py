#!/usr/bin/python3
"""The users' page (docs/tango.md) against the server it describes: every attribute and command
of the axis and board devices in its tables, with the type and access the server gives it, and
nothing there that the server lacks; every option of --help in its table of options; the
example systemd unit shown as it is in the tree.

    users_page.py SERVER PAGE UNIT_FILE

Exit 0 when the page holds, 1 naming each difference."""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from launch import server  # noqa: E402
import tango  # noqa: E402

# Tango's own, on every device.
BUILT_IN_ATTRIBUTES = {"State", "Status"}
BUILT_IN_COMMANDS = {"Init", "State", "Status"}
TYPE_NAMES = {
    tango.CmdArgType.DevDouble: "double",
    tango.CmdArgType.DevBoolean: "boolean",
    tango.CmdArgType.DevLong: "long",
    tango.CmdArgType.DevString: "string",
}
# The page's sections, by their headings, and the device each describes.
SECTIONS = {"### An axis": "tx390/axis/1", "### The board": "tx390/board/1"}
NAME = re.compile(r"`([A-Za-z]\w*)`")
OPTION = re.compile(r"`(--[a-z][a-z-]*)")


def section(page, heading):
    start = page.index(heading)
    end = page.find("\n#", start + len(heading))
    return page[start:end if end >= 0 else len(page)]


def tables(text):
    """{first header cell: (header cells, [row cells])} of the Markdown tables in text."""
    found, header = {}, None
    for line in text.splitlines():
        if not line.startswith("|"):
            header = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if header is None:
            header = cells
            found[header[0]] = (header, [])
        elif not set(cells[0]) <= set("-: "):
            found[header[0]][1].append(cells)
    return found


def documented(table, columns):
    """{name: {column: value}} of a table's rows, for those of columns the table has; a row of
    several names gives each its own of a column's values when it lists as many
    ("string, double"), else the one value."""
    header, rows = table
    indices = {c: header.index(c) for c in columns if c in header}
    result = {}
    for row in rows:
        names = NAME.findall(row[0])
        for i, name in enumerate(names):
            entry = {}
            for column, index in indices.items():
                values = [v.strip() for v in row[index].split(",")]
                entry[column] = values[i] if len(values) == len(names) else row[index]
            result[name] = entry
    return result


def check_device(proxy, text, device):
    problems = []
    found = tables(text)
    attributes = documented(found.get("attribute", ([], [])), ("type", "access"))
    for name in sorted(set(proxy.get_attribute_list()) - BUILT_IN_ATTRIBUTES):
        config = proxy.get_attribute_config(name)
        if name not in attributes:
            problems.append(f"{device}: attribute {name} is not in the page")
            continue
        kind = TYPE_NAMES.get(config.data_type, str(config.data_type))
        if attributes[name].get("type") != kind:
            problems.append(f"{device}: {name} is {kind}, the page says {attributes[name].get('type')}")
        if "access" in attributes[name]:
            access = "read" if config.writable == tango.AttrWriteType.READ else "read/write"
            if attributes[name]["access"] != access:
                problems.append(f"{device}: {name} is {access}, the page says "
                                f"{attributes[name]['access']}")
    served = set(proxy.get_attribute_list())
    problems += [f"{device}: the page names attribute {n}, which the server lacks"
                 for n in sorted(set(attributes) - served)]
    commands = set(documented(found.get("command", ([], [])), ()))
    served = {c.cmd_name for c in proxy.command_list_query()} - BUILT_IN_COMMANDS
    problems += [f"{device}: command {n} is not in the page" for n in sorted(served - commands)]
    problems += [f"{device}: the page names command {n}, which the server lacks"
                 for n in sorted(commands - served)]
    return problems


def check_options(program, page):
    usage = subprocess.run([program, "--help"], capture_output=True, text=True,
                           env=dict(os.environ, TX390_BUS="none"), check=True).stdout
    given = set(re.findall(r"^  (--[a-z-]+)", usage, re.M))
    _, rows = tables(section(page, "### Options")).get("option", ([], []))
    listed = {o for row in rows for o in OPTION.findall(row[0])}
    return ([f"option {o} of --help is not in the page's options" for o in sorted(given - listed)]
            + [f"the page's options name {o}, which --help lacks" for o in sorted(listed - given)])


def check_unit(page, unit_file):
    with open(unit_file) as f:
        unit = f.read()
    if f"```ini\n{unit}```" not in page:
        return [f"the page does not show {unit_file} as it is (in an ```ini block)"]
    return []


def main(argv):
    program, page_file, unit_file = argv
    with open(page_file) as f:
        page = f.read()
    problems = check_options(program, page) + check_unit(page, unit_file)
    with tempfile.TemporaryDirectory() as scratch, server(program, scratch, "--sim", "mode=fast") as s:
        for heading, device in SECTIONS.items():
            problems += check_device(s.device(device), section(page, heading), device)
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
