"""The preferences dialog: general settings, source priority, sources and
repositories."""

import json
import re

import pyatspi

from harness import scenario, unnamed_controls

# What opening the dialog may ask of each daemon.
LOADS = {"system": {"ListBackends", "GetDaemonSettings"}, "user": {"ListBackends", "GetDaemonSettings", "GetPriority"}}


def open_preferences(s, window):
    """Opens the dialog with its shortcut; gives it once its General page has loaded."""
    window.find("page tab", "Explore")
    before = len(s.calls("user"))
    s.press("<Control>comma")
    dialog = window.find("dialog", "Preferences")
    s.wait(lambda: "GetPriority" in [c["member"] for c in s.calls("user")[before:]], "the dialog's loads")
    dialog.find("list item", "Flatpak")  # the priority, drawn last
    return dialog


def sets(s, role, member, since=0):
    """The first argument of each call of member since the given count, decoded when it is JSON."""
    found = []
    for call in s.calls(role)[since:]:
        if call["member"] == member:
            try:
                found.append(json.loads(call["args"][0]))
            except (ValueError, IndexError):
                found.append(call["args"])
    return found


def switch(node, name):
    """The switch named name below node; a switch row shows the name twice,
    on the row and on the switch in it, which is the one to toggle."""
    return node.find("check box", name) and node.find_all("check box", name)[-1]


def press_on(node):
    """A pointer click in the middle of node, for rows that offer no action."""
    # GTK knows only where a node sits in its window, which is the only one
    # on the screen, near its top left corner.
    box = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def source_row(dialog, group, scope):
    dialog.find("page tab", "Sources").click()
    return dialog.find("list", group).find("list item", scope)


@scenario
def opening_the_dialog_only_loads(s):
    s.start_daemons()
    window = s.start_store()
    window.find("page tab", "Explore")
    s.wait(lambda: "ListBackends" in s.members("user") and "ListBackends" in s.members("system"), "the start")
    before = {role: len(s.calls(role)) for role in LOADS}
    open_preferences(s, window)
    s.screenshot("general")
    for role, allowed in LOADS.items():
        made = {c["member"] for c in s.calls(role)[before[role]:]}
        assert made <= allowed, f"opening asked the {role} daemon for {made - allowed}"


@scenario(timeout=60)
def general_settings_write_their_scopes_and_come_back_after_a_restart(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    counts = {role: len(s.calls(role)) for role in LOADS}
    switch(dialog, "Install updates automatically").click()
    s.wait(lambda: sets(s, "system", "SetDaemonSettings", counts["system"]), "the system document written")
    assert [d["updates"].get("auto") for d in sets(s, "user", "SetDaemonSettings", counts["user"])] == [True]
    assert [d["updates"].get("auto") for d in sets(s, "system", "SetDaemonSettings", counts["system"])] == [True]

    counts = {role: len(s.calls(role)) for role in LOADS}
    switch(dialog, "Update notifications").click()
    s.wait(lambda: sets(s, "user", "SetDaemonSettings", counts["user"]), "the user document written")
    assert sets(s, "user", "SetDaemonSettings", counts["user"])[0]["poller"].get("notify") is not True
    assert not sets(s, "system", "SetDaemonSettings", counts["system"]), "notifications are the user's alone"

    s.stop("store", "daemon-system", "daemon-user")
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    auto = switch(dialog, "Install updates automatically")
    s.wait(lambda: "checked" in auto.states, "automatic updates shown on again")
    assert "checked" not in switch(dialog, "Update notifications").states


@scenario
def a_failing_write_is_told(s):
    s.start_daemons(user=["--fail=SetDaemonSettings:disk full"])
    window = s.start_store()
    dialog = open_preferences(s, window)
    switch(dialog, "Show developer packages").click()
    window.find("label", re.compile("^Could not save setting: .*disk full"))


@scenario
def moving_a_source_down_saves_the_whole_order(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    before = len(s.calls("user"))
    dialog.find("list item", "Flatpak").find("button", "Move Down").click()
    s.wait(lambda: sets(s, "user", "SetPriority", before), "the order saved")
    order = sets(s, "user", "SetPriority", before)[0]["default"]["order"]
    assert order[:3] == ["nix", "flatpak", "appimage"], order
    assert {"distrobox", "pwa"} <= set(order), order


@scenario
def switching_a_source_off_and_on(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    row = source_row(dialog, "Flatpak", "System")
    toggle = row.find("check box", "Flatpak · System")
    before = len(s.calls("system"))
    toggle.click()
    s.wait(lambda: sets(s, "system", "SetDaemonSettings", before), "the switch saved")
    assert sets(s, "system", "SetDaemonSettings", before)[-1]["sources"]["disabled"].count("flatpak") == 1
    s.wait(lambda: "checked" not in toggle.states, "the switch off")
    toggle.click()
    s.wait(lambda: len(sets(s, "system", "SetDaemonSettings", before)) == 2, "the switch saved again")
    assert "flatpak" not in (sets(s, "system", "SetDaemonSettings", before)[-1]["sources"]["disabled"] or [])


@scenario
def a_switch_that_cannot_be_saved_goes_back(s):
    s.start_daemons(system=["--fail=SetDaemonSettings:read-only"])
    window = s.start_store()
    dialog = open_preferences(s, window)
    toggle = source_row(dialog, "Flatpak", "System").find("check box", "Flatpak · System")
    toggle.click()
    window.find("label", re.compile("^Could not update source: .*read-only"))
    s.wait(lambda: "checked" in toggle.states, "the switch back on")


@scenario
def an_unnamed_repository_is_refused_without_a_call(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    press_on(source_row(dialog, "Flatpak", "User"))
    dialog.find("label", "Fernwood beta builds")
    s.screenshot("flatpak-user")
    before = len(s.calls("user"))
    dialog.find("button", "Add Repository").click()
    add = window.find("alert", "Add Repository")
    s.screenshot("add-repository")
    add.find("button", "Add").click()
    window.find("label", "Repository name is required")
    assert "AddRepository" not in s.members("user")[before:]


@scenario
def every_control_of_the_dialog_has_a_name(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    problems = unnamed_controls(dialog)
    dialog.find("page tab", "Sources").click()
    dialog.find("list", "Flatpak")
    problems += unnamed_controls(dialog)
    # The combo row's own item that shows the chosen label is the toolkit's.
    problems = [p for p in problems if "in [combo box]" not in p]
    assert not problems, "controls without an accessible name:\n" + "\n".join(problems)
