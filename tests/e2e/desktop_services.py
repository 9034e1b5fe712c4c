#!/usr/bin/env python3
"""Stand-ins for the desktop services a store talks to on the session bus,
recording every call: the notification server GLib's GNotification uses
outside a sandbox (org.gtk.Notifications) and the session manager GTK's
inhibit uses on X11 (org.gnome.SessionManager).

    desktop_services.py --log=FILE --ready-fd=N [--hang-inhibit]

Each call is one JSON line in FILE, in arrival order: {"service":
"notifications" or "session", "member": ..., "args": [...]}, a
notification's dictionary as plain JSON values. Inhibit answers cookies 1, 2,
3 ... in order, or, with --hang-inhibit, never answers it, as a session
manager that is stuck. The line "ready" goes to the descriptor once both names are
owned. The harness starts it (Session.start_desktop_services)."""

import argparse
import json
import os
import sys

from gi.repository import Gio, GLib

SERVICES = {
    "notifications": ("org.gtk.Notifications", "/org/gtk/Notifications", """
<node><interface name="org.gtk.Notifications">
  <method name="AddNotification">
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
  </method>
  <method name="RemoveNotification"><arg type="s" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>"""),
    "session": ("org.gnome.SessionManager", "/org/gnome/SessionManager", """
<node><interface name="org.gnome.SessionManager">
  <method name="Inhibit">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="u" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="Uninhibit"><arg type="u" direction="in"/></method>
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>"""),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready-fd", type=int, required=True)
    parser.add_argument("--hang-inhibit", action="store_true")
    options = parser.parse_args()

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    log = open(options.log, "a", buffering=1)
    loop = GLib.MainLoop()
    cookies = {"next": 1, "held": set()}
    unanswered = []

    def answer(service, member, args):
        if service == "session" and member == "Inhibit":
            cookie = cookies["next"]
            cookies["next"] += 1
            cookies["held"].add(cookie)
            return GLib.Variant("(u)", (cookie,))
        if service == "session" and member == "Uninhibit":
            cookies["held"].discard(args[0])
        if service == "session" and member == "IsInhibited":
            return GLib.Variant("(b)", (bool(cookies["held"]),))
        return None

    def handler_for(service):
        def on_call(connection, sender, path, interface, member, parameters, invocation):
            args = parameters.unpack()
            log.write(json.dumps({"service": service, "member": member, "args": list(args)}) + "\n")
            if options.hang_inhibit and service == "session" and member == "Inhibit":
                unanswered.append(invocation)
                return
            invocation.return_value(answer(service, member, args))

        return on_call

    owned = []

    def acquired(connection, name):
        owned.append(name)
        if len(owned) == len(SERVICES):
            os.write(options.ready_fd, b"ready\n")
            os.close(options.ready_fd)

    def lost(connection, name):
        sys.exit(f"could not own {name}")

    for service, (name, path, xml) in SERVICES.items():
        interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        bus.register_object(path, interface, handler_for(service), None, None)
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, acquired, lost)
    loop.run()


if __name__ == "__main__":
    main()
