"""What the System view's scenarios share: starting the store on an image
status, opening the view, reading its rows and answering its dialogs."""

import shutil
import time
from pathlib import Path

import pyatspi


FIXTURES = Path(__file__).resolve().parent.parent / "fixtures" / "os"


def start(s, system=(), fixture=None, speed=0):
    """Both daemons, the system one with its image state taken from fixture
    and its operations at speed; the store in a fixed time zone, so dates
    read the same everywhere. Gives the window."""
    if fixture:
        state = s.folder / "state-system"
        state.mkdir(parents=True, exist_ok=True)
        shutil.copy(FIXTURES / fixture, state / "os-image.json")
    s.start_daemon("system", *system, speed=speed)
    s.start_daemon("user")
    s.env["TZ"] = "UTC"
    return s.start_store()


def open_system(s, window):
    tab = window.find("page tab", "System")
    tab.click()
    s.wait(lambda: tab.selected, "the System view")
    window.find("label", "Release Channel")
    return window


def press_row(s, node):
    """Clicks a row of the view with the pointer: GTK gives list rows no AT-SPI
    action. Waits until the row stays in place first."""
    def settled():
        first = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        time.sleep(0.1)
        second = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        same = (first.x, first.y, first.width, first.height) == (second.x, second.y, second.width, second.height)
        return same and first.width > 0 and first
    box = s.wait(settled, f"{node} to stay in place")
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def choose(s, picker, title):
    """Chooses a channel in the picker with the keyboard, as its rows' places
    on screen are not told right inside a dialog: Tab into the list, Down to
    the row, Return."""
    rows = s.wait(lambda: picker.find_all("list item"), "the picker's rows")
    target = next(r for r in rows if r.name == title)
    for _ in range(10):
        if any(r.focused for r in rows):
            break
        s.press("Tab")
        try:
            s.wait(lambda: any(r.focused for r in rows), "a channel row to take the focus", timeout=1)
        except AssertionError:
            pass
    for _ in range(len(rows)):
        if target.focused:
            break
        s.press("Down")
        s.wait(lambda: any(r.focused for r in rows), "the focus to stay in the list")
    s.wait(lambda: target.focused, f"the focus on {title!r}")
    s.press("Return")


def row(window, title):
    """The texts on a row of the view: its title, subtitle and status word."""
    item = window.find("list item", title)
    return [label.text for label in item.find_all("label")]


def calls_of(s, member):
    return [c for c in s.calls("system") if c["member"] == member]


def no_call_of(s, member, what):
    s.stays(lambda: not calls_of(s, member), what)


def dialog(window, heading):
    return window.find("alert", heading)


def no_gtk_warnings(s):
    """Fails on any warning GTK logged while laying out what is shown so far."""
    log = (s.folder / "store.log").read_text(errors="replace")
    warnings = [line for line in log.splitlines() if "level=WARN" in line and "domain=Gtk" in line]
    assert not warnings, "GTK warned:\n" + "\n".join(warnings)
