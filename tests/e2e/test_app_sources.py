"""Where an app is installed from and what starts it: the install menu's sources
and scopes with and without an escalation tool and with a source switched off,
an install that fails, an app installed from two sources that loses one, and
"Open" running the command of the app's desktop entry, which the reference
daemons keep for their installed apps, or telling why it could not."""

import json
import re

from harness import scenario, unnamed_controls
from test_app_actions import FIXTURES, ROOT, choose, installs, open_app, resize

DEMO = ROOT / "data" / "demo" / "catalogue.json"
INKWELL = ("flatpak · net.fernwood.Inkwell · this user", "flatpak · net.fernwood.Inkwell · all users",
           "flatpak · net.fernwood.Inkwell//beta · this user", "flatpak · net.fernwood.Inkwell//beta · all users",
           "✓ apt · all users")
TECTONICA = ("flatpak · earth.tectonica.Tectonica · this user", "flatpak · earth.tectonica.Tectonica · all users",
             "flatpak · earth.tectonica.Tectonica//beta · this user",
             "flatpak · earth.tectonica.Tectonica//beta · all users")


def no_escalation(s):
    """A folder without pkexec or run0, for PATH."""
    empty = s.folder / "no-programs"
    empty.mkdir(exist_ok=True)
    return empty


def share(s, role):
    return s.folder / f"share-{role}"


def desktop_entries(s):
    """Daemon options that keep desktop entries of the installed apps where the
    store looks for them, as scripts/demo-env does."""
    s.env["XDG_DATA_DIRS"] = ":".join([str(share(s, "user")), str(share(s, "system")),
                                       s.env.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"])
    return {role: [f"--desktop-entries={share(s, role)}"] for role in ("system", "user")}


def launches(s, role):
    log = share(s, role) / "launches.log"
    return log.read_text().splitlines() if log.exists() else []


def disabled_for_all_users(s, backend):
    """The system daemon's settings, as saved, with backend switched off."""
    settings = json.loads(DEMO.read_text())["scopes"]["system"]["settings"]
    settings["sources"]["disabled"].append(backend)
    state = s.folder / "state-system"
    state.mkdir(parents=True, exist_ok=True)
    (state / "settings.json").write_text(json.dumps(settings))


@scenario(timeout=60)
def open_starts_the_apps_own_command(s):
    entries = desktop_entries(s)
    window = open_app(s, "Tidewater", system=entries["system"], user=entries["user"])
    # Installed for all users: the system daemon's entry.
    window.find("button", "Open").click()
    s.wait(lambda: launches(s, "system") == ["org.tidewater.Tidewater"], "the launch noted once")
    assert launches(s, "user") == []


@scenario(timeout=60)
def an_open_that_fails_tells_why(s):
    # The app's entry names a working folder that is not there.
    entries = s.folder / "data" / "applications"
    entries.mkdir(parents=True)
    (entries / "org.tidewater.Tidewater.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Tidewater\nExec=true\nPath=/nonexistent-folder\n")
    window = open_app(s, "Tidewater")
    window.find("button", "Open").click()
    window.find("label", re.compile(r"^Could not open Tidewater: .*/nonexistent-folder"))
    s.screenshot("toast")


@scenario(timeout=60)
def an_app_installed_here_opens_from_its_new_entry(s):
    entries = desktop_entries(s)
    window = open_app(s, "Tectonica", system=entries["system"], user=entries["user"])
    assert not window.has("button", "Open")
    choose(s, window, TECTONICA[0])
    window.find("button", "Open", timeout=20).click()
    assert installs(s, "user") == [["earth.tectonica.Tectonica", "flatpak"]], s.calls("user")
    s.wait(lambda: launches(s, "user") == ["earth.tectonica.Tectonica"], "the launch noted")


@scenario(timeout=90)
def with_an_escalation_tool_the_menu_offers_each_source_for_all_users_too(s):
    window = open_app(s, "Tectonica", path=FIXTURES / "escalation")
    window.find("toggle button", "Choose a source").click()
    for label in TECTONICA:
        window.find("button", label)
    problems = unnamed_controls(window)
    assert not problems, "controls without an accessible name:\n" + "\n".join(problems)
    for width in (1100, 360):
        s.press("Escape")
        s.wait(lambda: not window.has("button", TECTONICA[0]), "the menu closed")
        resize(s, window, width)
        window.find("toggle button", "Choose a source").click()
        window.find("button", TECTONICA[-1])
        s.screenshot(f"install-menu-{width}")
    window.find("button", TECTONICA[3]).click()
    s.wait(lambda: installs(s, "system") == [["earth.tectonica.Tectonica//beta", "flatpak"]], "the beta for all users")


@scenario(timeout=60)
def without_an_escalation_tool_only_this_user_is_offered(s):
    window = open_app(s, "Tectonica", path=no_escalation(s))
    window.find("toggle button", "Choose a source").click()
    window.find("button", TECTONICA[0])
    window.find("button", TECTONICA[2])
    s.screenshot("install-menu")
    assert not window.has("button", re.compile("all users")), window.find_all("button")


@scenario(timeout=60)
def a_snap_only_app_installs_for_all_users_and_its_failure_returns_to_install(s):
    # snap installs only for all users, which stays even without escalation.
    window = open_app(s, "Brinewatch", path=no_escalation(s))
    assert not window.has("toggle button", "Choose a source")
    window.find("button", "Install").click()
    window.find("label", 'Operation failed: snap "brinewatch" has no revision for this architecture', timeout=20)
    install = window.find("button", "Install")
    s.wait(lambda: "sensitive" in install.states, "the install button back")
    assert installs(s, "system") == [["brinewatch", "snap"]], s.calls("system")
    assert not window.has("button", "Uninstall")


@scenario(timeout=60)
def a_source_switched_off_for_all_users_is_not_offered_there(s):
    disabled_for_all_users(s, "appimage")
    window = open_app(s, "Cinderreel")
    window.find("toggle button", "Choose a source").click()
    for label in ("flatpak · this user", "flatpak · all users", "appimage · this user"):
        window.find("button", label)
    assert not window.has("button", "appimage · all users")


@scenario(timeout=90)
def removing_one_of_two_installed_sources_leaves_the_other_marked(s):
    # The demo's Inkwell is installed for all users from flatpak and from apt.
    window = open_app(s, "Inkwell", path=FIXTURES / "escalation")
    window.find("button", "Uninstall").click()
    window.find("alert", "Uninstall Inkwell?").find("button", "Uninstall").click()
    window.find("label", "Operation completed", timeout=30)
    # The page removed its first source, flatpak, where it is installed.
    removals = {role: [c["args"] for c in s.calls(role) if c["member"] == "Uninstall"] for role in ("system", "user")}
    assert removals == {"system": [["net.fernwood.Inkwell", "flatpak"]], "user": []}, removals
    # No longer shown installed, but apt still has it: only that choice is marked.
    window.find("toggle button", "Choose a source").click()
    for label in INKWELL:
        window.find("button", label)
    marked = [b.name for b in window.find_all("button") if b.name.startswith("✓")]
    assert marked == [INKWELL[-1]], marked
    assert not window.has("button", "Uninstall")
    s.screenshot("install-menu")
