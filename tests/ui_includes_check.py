#!/usr/bin/env python3
"""Fails when an include inside src/ui runs against the rooms' order.

The window's shell sits on top; below it the pages, each in a room of its own;
below them the shared widgets; at the bottom what a page is (host) and the
two GTK-free libraries (rules, fetch). A room includes its own files and the
rooms below it, never one above it or a page beside it, and the GTK-free
libraries include no GTK at all. Prints every include that breaks this.
"""

import pathlib
import re
import sys

UI = pathlib.Path(__file__).resolve().parent.parent / "src" / "ui"

PAGES = {"explore", "library", "app_page", "system", "preferences"}
BOTTOM = {"host", "rules", "fetch"}
WIDGETS = {"widgets"} | BOTTOM
# What each room may include besides itself.
ALLOWED = {
    "shell": PAGES | WIDGETS,
    **{page: WIDGETS for page in PAGES},
    "widgets": BOTTOM,
    "host": {"rules", "fetch"},
    "rules": set(),
    "fetch": {"rules"},
}
GTK_FREE = {"rules", "fetch"}
GTK_HEADER = re.compile(r"#\s*include\s*<(gtk|gdk|adwaita|graphene)\b")
UI_HEADER = re.compile(r'#\s*include\s*"ui/([^"/]+)/[^"]+"')
# The UI reaches the daemons and other bus services only through the core.
BUS_HEADER = re.compile(r'#\s*include\s*"storeapi/(bus_call|client|os_client|signals|signal_queue)\.hpp"')


def problems():
    for path in sorted(UI.rglob("*.[ch]pp")):
        relative = path.relative_to(UI)
        if len(relative.parts) < 2:
            if relative.parts[0] != "pch":
                yield f"{relative}: a file outside every room"
            continue
        room = relative.parts[0]
        if room == "pch":
            continue
        if room not in ALLOWED:
            yield f"{relative}: '{room}' is not a known room"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{relative}:{number}"
            if (target := UI_HEADER.match(line.strip())) is not None:
                other = target.group(1)
                if other != room and other not in ALLOWED[room]:
                    yield f"{where}: {room}/ may not include {other}/"
            if room in GTK_FREE and GTK_HEADER.match(line.strip()):
                yield f"{where}: {room}/ builds without GTK"
            if BUS_HEADER.match(line.strip()):
                yield f"{where}: the UI reaches the bus only through the core"


def main():
    found = list(problems())
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} include(s) against the order of src/ui's rooms")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
