"""The desktop's overview search: the store answers it on the session bus
(org.gnome.Shell.SearchProvider2) from the daemons' search, and a result
picked there opens its page; the desktop may start the store only to ask."""

from pathlib import Path

from gi.repository import Gio, GLib

import pyatspi
from harness import scenario
from tree import Node

PROVIDER = ("io.marrowdale.Store", "/io/marrowdale/Store/SearchProvider", "org.gnome.Shell.SearchProvider2")


def ask(method, signature=None, *args):
    """Calls the provider as the desktop does; gives the reply's values."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync(*PROVIDER, method, GLib.Variant(signature, args) if signature else None, None,
                          Gio.DBusCallFlags.NONE, 30000, None)
    return reply.unpack()


def searched(s, text):
    return [role for role in ("system", "user")
            if [text] in [c["args"] for c in s.calls(role) if c["member"] == "Search"]]


@scenario(timeout=60)
def the_overview_search_offers_apps_and_opens_the_one_picked(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    (found,) = ask("GetInitialResultSet", "(as)", ["tide"])
    assert searched(s, "tide") == ["system", "user"], "both daemons were not asked"
    (metas,) = ask("GetResultMetas", "(as)", found)
    names = {meta["name"]: meta for meta in metas}
    assert "Tidewater" in names, f"the results are {list(names)}"
    tidewater = names["Tidewater"]
    assert tidewater["description"] and tidewater["gicon"], tidewater
    (narrower,) = ask("GetSubsearchResultSet", "(asas)", found, ["tidewater"])
    assert tidewater["id"] in narrower, narrower
    # A result this store never handed out (one from a store that has ended
    # since) has no name, and picking it searches for its terms.
    assert ask("GetResultMetas", "(as)", ["flatpak:org.gone.Away"]) == ([],)
    ask("ActivateResult", "(sasu)", "flatpak:org.gone.Away", ["tidewater"], 0)
    entry = window.find("entry", "Search packages...")
    s.wait(lambda: entry.text == "tidewater", "the terms in the search entry")

    ask("ActivateResult", "(sasu)", tidewater["id"], ["tidewater"], 0)
    window.find("label", "by Tidewater Audio Guild")


def store_frames(pid):
    """The showing windows of the program with process ID pid on the accessibility bus."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return [w for w in Node(app).children() if w.role == "frame" and w.showing]
    return []


@scenario(timeout=60)
def the_desktop_starts_the_store_to_search_and_shows_no_window_until_asked(s):
    s.start_daemons()
    # What the installed D-Bus service file says, on the scenario's buses.
    services = Path(s.env["XDG_DATA_HOME"]) / "dbus-1" / "services"
    services.mkdir(parents=True)
    buses = " ".join(f"{name}={s.env[name]}" for name in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"))
    (services / "io.marrowdale.Store.service").write_text(
        f"[D-BUS Service]\nName=io.marrowdale.Store\nExec=/usr/bin/env {buses} {s.store_program} --gapplication-service\n")

    (found,) = ask("GetInitialResultSet", "(as)", ["tide"])
    assert found and searched(s, "tide") == ["system", "user"], found
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (pid,) = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", GLib.Variant("(s)", ("io.marrowdale.Store",)), None,
                           Gio.DBusCallFlags.NONE, 5000, None).unpack()
    s.stays(lambda: not store_frames(pid), "no window while only searching", 1)

    ask("LaunchSearch", "(asu)", ["tide"], 0)
    window = s.wait(lambda: next(iter(store_frames(pid)), None), "the store's window")
    entry = window.find("entry", "Search packages...")
    s.wait(lambda: entry.text == "tide", "the desktop's terms in the search entry")
    window.find("table cell", "Tidewater")
