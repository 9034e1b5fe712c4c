"""The preferences dialog: general settings, source priority, sources and
repositories, backend policies, the AppImage token and the clean-up."""

import json
import re

from harness import scenario, unnamed_controls

# What opening the dialog may ask of each daemon, and nothing else.
LOADS = {"system": {"ListBackends", "GetDaemonSettings"}, "user": {"ListBackends", "GetDaemonSettings", "GetPriority"}}
SWITCH_ROLES = ("switch", "toggle button", "check box")


def open_preferences(s, window):
    """Opens the dialog with its shortcut and waits until its General page is loaded."""
    window.find("page tab", "Explore")
    before = {role: len(s.calls(role)) for role in ("system", "user")}
    s.press("<Control>comma")
    dialog = window.find("dialog", "Preferences")
    s.wait(lambda: "GetPriority" in [c["member"] for c in s.calls("user")[before["user"]:]], "the dialog's loads")
    return dialog


def switch(node, name):
    """The switch named name below node (a switch row's, or one of a row's suffix)."""
    return node.find(re.compile("^(" + "|".join(SWITCH_ROLES) + ")$"), name)


def is_on(node):
    return "checked" in node.states


def settings_writes(s, role, since=0):
    return [json.loads(c["args"][0]) for c in s.calls(role)[since:] if c["member"] == "SetDaemonSettings"]


def open_source(s, dialog, group, scope):
    """Opens the subpage of a backend's scope from the Sources page."""
    dialog.find("page tab", "Sources").click()
    row = dialog.find("list item", re.compile(f"^{scope}")) if False else None
    rows = s.wait(lambda: [r for r in dialog.find_all("list item") if r.name.startswith(scope) and
                           group in _group_of(r)], f"the {group} {scope} row")
    rows[0].click()
    return dialog


def _group_of(node):
    parent = node.accessible.parent
    names = []
    while parent is not None:
        names.append(parent.name or "")
        parent = parent.parent
    return " ".join(names)


@scenario
def explore_tree(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    (s.folder / "general.txt").write_text(s.application().dump())
    s.screenshot("general")
    dialog.find("page tab", "Sources").click()
    s.wait(lambda: dialog.has(name="Flatpak"), "the Sources page")
    (s.folder / "sources.txt").write_text(s.application().dump())
    s.screenshot("sources")
