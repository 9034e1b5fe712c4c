"""The preferences dialog: general settings, source priority, sources and
repositories, backend policies, the AppImage token and the clean-up."""

import json
import re
import stat
import time
from pathlib import Path

import pyatspi
from gi.repository import Gio, GLib

from harness import scenario, unnamed_controls

DEMO = Path(__file__).resolve().parents[2] / "data" / "demo" / "catalogue.json"
# Each daemon's bus (by the variable that holds its address), name and object.
DAEMONS = {"system": ("DBUS_SYSTEM_BUS_ADDRESS", "io.marrowdale.Store.System", "/io/marrowdale/Store/System"),
           "user": ("DBUS_SESSION_BUS_ADDRESS", "io.marrowdale.Store.User", "/io/marrowdale/Store/User")}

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
    box = extents(node)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def extents(node):
    return node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)


def activate_by_keyboard(s, row):
    """Tabs until row has the keyboard focus, which scrolls it into view, and
    activates it: rows far down a page may lie below the dialog's edge."""
    s.wait(lambda: row.focused or s.press("Tab"), f"the keyboard focus on {row}", timeout=20)
    s.press("Return")


def source_row(dialog, group, scope):
    dialog.find("page tab", "Sources").click()
    return dialog.find("list", group).find("list item", scope)


def open_source(s, dialog, group, scope):
    """Opens the subpage of a backend in a scope; gives it once its repositories are listed."""
    activate_by_keyboard(s, source_row(dialog, group, scope))
    dialog.find("label", "Repositories")
    s.wait(lambda: not dialog.has("label", re.compile("^Fetching .* repositories...$")), "the repositories")


def daemon_settings(s, role):
    """The settings document the daemon of role holds now, asked of it directly."""
    variable, name, path = DAEMONS[role]
    bus = Gio.DBusConnection.new_for_address_sync(
        s.env[variable],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    try:
        reply = bus.call_sync(name, path, name, "GetDaemonSettings", None, GLib.VariantType("(s)"),
                              Gio.DBusCallFlags.NONE, 5000, None)
        return json.loads(reply.unpack()[0])
    finally:
        bus.close_sync(None)


def with_catalogue(s, change):
    """Both daemons on the demo catalogue after change(document)."""
    document = json.loads(DEMO.read_text())
    change(document)
    path = s.folder / "catalogue.json"
    path.write_text(json.dumps(document))
    s.start_daemons(system=[f"--catalogue={path}"], user=[f"--catalogue={path}"])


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
def a_daemon_that_is_not_running_is_passed_over_without_a_word(s):
    s.start_daemon("user")
    window = s.start_store()
    dialog = open_preferences(s, window)
    before = len(s.calls("user"))
    switch(dialog, "Install updates automatically").click()
    s.wait(lambda: sets(s, "user", "SetDaemonSettings", before), "the user document written")
    assert [d["updates"].get("auto") for d in sets(s, "user", "SetDaemonSettings", before)] == [True]
    s.stays(lambda: not window.has("label", re.compile("^Could not save setting")), "no word of the system daemon")


@scenario
def the_operating_system_group_writes_only_the_system_document(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    check = switch(dialog, "Check for OS updates")
    download = dialog.find("check box", "Download automatically")  # the row, which the toolkit makes insensitive
    s.wait(lambda: "checked" in check.states and "sensitive" in download.states, "the system's settings shown")
    before = {role: len(s.calls(role)) for role in DAEMONS}
    check.click()
    s.wait(lambda: "sensitive" not in download.states, "the download switch given up with the checks")
    s.wait(lambda: sets(s, "system", "SetDaemonSettings", before["system"]), "the system document written")
    written = sets(s, "system", "SetDaemonSettings", before["system"])
    assert [bool(d.get("os", {}).get("check")) for d in written] == [False], written
    s.stays(lambda: not sets(s, "user", "SetDaemonSettings", before["user"]), "the user document left alone")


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
def the_administrators_order_shows_without_buttons(s):
    with_catalogue(s, lambda document: document["scopes"]["user"].update(system_override=True))
    window = s.start_store()
    dialog = open_preferences(s, window)
    dialog.find("label", "Source order is managed by your administrator.")
    assert dialog.has("list item", "Nix"), "the order is still shown"
    assert not dialog.has("button", "Move Up") and not dialog.has("button", "Move Down"), "no buttons"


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


def add_repository(s, window, dialog, name, url):
    """Fills in the "Add Repository" dialog of the open subpage and adds."""
    dialog.find("button", "Add Repository").click()
    add = window.find("alert", "Add Repository")
    for field, text in (("Name", name), ("URL", url)):
        entry = add.find("text", field)
        s.wait(lambda: entry.focused or s.press("Tab"), f"the focus in {field}")
        s.type(text)
        s.wait(lambda: entry.text == text, f"{text!r} typed")
    add.find("button", "Add").click()


@scenario(timeout=60)
def adding_a_repository_and_removing_one_after_confirmation(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    open_source(s, dialog, "Flatpak", "User")
    dialog.find("list item", "Fernwood beta builds")
    before = len(s.calls("user"))
    add_repository(s, window, dialog, "Kelp nightly", "https://kelp.example/nightly/")
    window.find("label", "Repository added")
    dialog.find("list item", "Kelp nightly")
    made = s.calls("user")[before:]
    assert [c["args"] for c in made if c["member"] == "AddRepository"] == [
        ["flatpak", "Kelp nightly", "https://kelp.example/nightly/"]], made
    assert [c["member"] for c in made][-1] == "ListRepositories", "the list is read again after the change"

    # Cancelling the confirmation asks nothing; confirming removes exactly that repository.
    remove = lambda: dialog.find("list item", "Fernwood beta builds").find("button", "Remove Repository").click()
    remove()
    confirm = window.find("alert", "Remove Repository?")
    confirm.find("label", '"Fernwood beta builds" will be removed from flatpak.')
    before = len(s.calls("user"))
    confirm.find("button", "Cancel").click()
    s.wait(lambda: not window.has("alert", "Remove Repository?"), "the confirmation to close")
    s.stays(lambda: len(s.calls("user")) == before, "no call after Cancel")
    remove()
    window.find("alert", "Remove Repository?").find("button", "Remove").click()
    window.find("label", "Repository removed")
    s.wait(lambda: not dialog.has("list item", "Fernwood beta builds"), "the removed row to go")
    made = s.calls("user")[before:]
    assert [c["args"] for c in made if c["member"] == "RemoveRepository"] == [["flatpak", "fernwood-beta"]], made
    stored = json.loads((s.folder / "state-user" / "repositories.json").read_text())
    ids = [r["id"] for r in stored if r["backend"] == "flatpak"]
    assert ids == ["flathub", "kelp-nightly"], ids
    assert not [c for c in s.calls("system") if "Repository" in c["member"]], "the system daemon is left alone"


@scenario
def an_address_of_another_form_is_left_to_the_daemon_to_judge(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    open_source(s, dialog, "Flatpak", "User")
    before = len(s.calls("user"))
    add_repository(s, window, dialog, "Drivers", "ppa:graphics-drivers/ppa")
    # The reference daemon's flatpak takes web and file addresses only, and says so.
    window.find("label", re.compile(r"^Could not add repository: add repository: .*ppa:graphics-drivers/ppa"))
    made = [c["args"] for c in s.calls("user")[before:] if c["member"] == "AddRepository"]
    assert made == [["flatpak", "Drivers", "ppa:graphics-drivers/ppa"]], made


@scenario(timeout=45)
def a_nix_policy_toggle_changes_only_its_field(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    open_source(s, dialog, "Nix", "User")
    toggle = switch(dialog, "Allow unfree packages")
    s.screenshot("nix-user")
    held = daemon_settings(s, "user")
    before = {role: len(s.calls(role)) for role in DAEMONS}
    toggle.click()
    s.wait(lambda: sets(s, "user", "SetDaemonSettings", before["user"]), "the policy saved")
    held["backend"]["nix"]["allow_unfree"] = not held["backend"]["nix"].get("allow_unfree", False)
    assert sets(s, "user", "SetDaemonSettings", before["user"]) == [held], "only allow_unfree changes"
    assert not sets(s, "system", "SetDaemonSettings", before["system"]), "the system document is left alone"
    assert daemon_settings(s, "user") == held


@scenario
def a_backend_whose_settings_cannot_be_read_says_so(s):
    s.start_daemons(user=["--fail=GetDaemonSettings:the settings file is locked"])
    window = s.start_store()
    dialog = open_preferences(s, window)
    open_source(s, dialog, "Nix", "User")
    dialog.find("list item", "Settings unavailable").find("label", "get daemon settings: the settings file is locked")
    s.screenshot("settings-unavailable")
    assert not dialog.has("check box", "Allow unfree packages"), "no policy is offered"


def holders(s, secret):
    """The files of the scenario (state, call logs, cache, configuration and
    every process's standard error) that hold secret."""
    return sorted(str(path.relative_to(s.folder)) for path in s.folder.rglob("*")
                  if path.is_file() and path.suffix != ".png" and secret.encode() in path.read_bytes())


@scenario(timeout=60)
def the_token_is_set_shown_as_set_removed_and_kept_nowhere_else(s):
    secret = "ghp_e2eTokenThatMustNotLeak0123456789"
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    open_source(s, dialog, "AppImage", "User")
    entry = dialog.find("text", "Token")
    press_on(entry)
    s.wait(lambda: entry.focused, "the focus in the token entry")
    s.type(secret)
    assert secret not in s.application().dump(), "the typed token is in the widget tree"
    s.press("Return")
    s.wait(lambda: dialog.has("button", "Remove"), "the token shown as set")
    assert not dialog.has(None, "Token"), "no entry while a token is held"
    s.screenshot("token-set")
    assert [c["args"] for c in s.calls("user") if c["member"] == "SetAppImageGitHubToken"] == [["set"]]
    token_file = s.folder / "state-user" / "github-token"
    assert stat.S_IMODE(token_file.stat().st_mode) == 0o600, oct(token_file.stat().st_mode)
    assert holders(s, secret) == ["state-user/github-token"], holders(s, secret)
    assert secret not in s.application().dump(), "the token is in the widget tree"

    dialog.find("button", "Remove").click()
    dialog.find("text", "Token")
    assert [c["args"] for c in s.calls("user") if c["member"] == "SetAppImageGitHubToken"] == [["set"], ["empty"]]
    assert not token_file.exists(), "the daemon dropped its token file"
    assert not [c for c in s.calls("system") if c["member"] == "SetAppImageGitHubToken"]
    # With every process ended, all it wrote is complete.
    s.stop("store", "daemon-system", "daemon-user")
    assert holders(s, secret) == [], holders(s, secret)


# The history choices as the list shows them when 14 days are kept.
HISTORY = ["None", "Older than 3 months", "Older than 4 weeks", "Older than 14 days", "Older than 1 week",
           "Older than 1 day", "All time"]


def choose(s, window, choices, wanted):
    """Moves the keyboard focus through an open drop-down list to wanted and picks it."""

    def focused():
        for item in window.find_all("list item"):
            labels = item.find_all("label")
            if item.focused and labels and labels[0].text in choices:
                return labels[0].text
        return None

    last_press = {"from": object(), "at": 0.0}

    def there_or_step():
        now = focused()
        if now == wanted:
            return True
        # The last key may not have moved the focus yet; a key that reached
        # the list before it took the focus is lost, so it is pressed again.
        if now == last_press["from"] and time.monotonic() - last_press["at"] < 1.5:
            return False
        last_press.update({"from": now, "at": time.monotonic()})
        # Into the list first, when the focus is not yet on an item.
        s.press("Down" if now is None or choices.index(now) < choices.index(wanted) else "Up")
        return False

    s.wait(there_or_step, f"the focus on {wanted!r}", timeout=20)
    s.press("Return")


def free_up_space(s, window, dialog):
    """Activates "Free Up Space" at the foot of the General page; gives the clean-up dialog."""
    dialog.find("page tab", "General").click()
    activate_by_keyboard(s, dialog.find("list item", "Free Up Space"))
    return window.find("alert", "Free up disk space?")


@scenario(timeout=120)
def cleaning_up_writes_the_history_to_both_daemons_before_cleaning_and_cancel_calls_nothing(s):
    s.start_daemons()
    window = s.start_store()
    dialog = open_preferences(s, window)
    alert = free_up_space(s, window, dialog)
    # The user daemon keeps 14 days, which is no listed choice: it shows as its own.
    history = alert.find("combo box", "Remove rollback history")
    alert.find("label", "Older than 14 days")
    s.screenshot("clean-up")
    before = len(s.calls("user")), len(s.calls("system"))
    alert.find("button", "Cancel").click()
    s.wait(lambda: not window.has("alert", "Free up disk space?"), "the dialog to close")
    s.stays(lambda: (len(s.calls("user")), len(s.calls("system"))) == before, "no call after Cancel")

    alert = free_up_space(s, window, dialog)
    history = alert.find("combo box", "Remove rollback history")
    activate_by_keyboard(s, history)
    s.wait(lambda: window.has("label", "Older than 3 months"), "the choices")
    choose(s, window, HISTORY, "Older than 4 weeks")
    alert.find("label", "Older than 4 weeks")
    before = {role: len(s.calls(role)) for role in DAEMONS}
    alert.find("button", "Clean Up").click()
    window.find("label", "Cleaning up...")
    for role in DAEMONS:
        s.wait(lambda: "Clean" in [c["member"] for c in s.calls(role)[before[role]:]], f"the {role} clean-up")
        made = [c["member"] for c in s.calls(role)[before[role]:]]
        assert made.index("SetDaemonSettings") < made.index("Clean"), made
        assert [d["backend"]["nix"]["keep_history_days"] for d in sets(s, role, "SetDaemonSettings", before[role])] \
            == [28], role
        # The daemon logs the history length its clean-up used.
        log = (s.folder / f"daemon-{role}.log").read_text()
        assert re.search(r'msg="caches cleaned".*keep_history_days=28', log), f"the {role} daemon cleaned with 28"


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
