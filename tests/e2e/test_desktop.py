"""The store as a citizen of the desktop session: it holds off suspend and
logout while its operations run, tells the notification server how work
ended that nobody watched, and stays until its work is done. The desktop's
services are stand-ins that record their calls (desktop_services.py)."""

import json
import re
import signal
from pathlib import Path

from gi.repository import GLib

import system_view
from harness import scenario
from test_app_actions import choose, open_app
from test_library import start as start_library
from test_library import update_all_button

SUSPEND_AND_LOGOUT = 4 | 1  # GtkApplicationInhibitFlags
DEMO = Path(__file__).resolve().parents[2] / "data" / "demo" / "catalogue.json"


def inhibits(s):
    return [c["args"] for c in s.desktop_calls("session") if c["member"] == "Inhibit"]


def uninhibits(s):
    return [c["args"][0] for c in s.desktop_calls("session") if c["member"] == "Uninhibit"]


def notifications(s):
    return [c["args"] for c in s.desktop_calls("notifications") if c["member"] == "AddNotification"]


def announced(s, count):
    """Has the user daemon announce its pending updates, and waits until it did."""
    s.signal_daemon("user", signal.SIGUSR1)
    log = s.folder / "daemon-user.log"
    s.wait(lambda: log.read_text().count('msg="updates announced"') == count, "the daemon's announcement")


def window_back(s, timeout=10):
    """The store's window once it shows again: a window shown anew is a new
    node on the accessibility bus."""
    return s.wait(lambda: next((w for w in s.application().children() if w.role == "frame" and w.showing), None),
                  "the window back", timeout=timeout)


def close_mid_install(s, window):
    choose(s, window, "flatpak · this user")
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    window.find("button", "Close").click()
    s.wait(lambda: not window.showing, "the window out of sight")


@scenario(timeout=60)
def an_install_holds_off_suspend_and_logout_until_it_ends(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=1)
    choose(s, window, "flatpak · this user")
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    s.wait(lambda: inhibits(s), "suspend held off")
    [[app_id, _, reason, flags]] = inhibits(s)
    assert (app_id, reason, flags) == ("io.marrowdale.Store", "Installing software", SUSPEND_AND_LOGOUT), inhibits(s)
    assert uninhibits(s) == [], "lifted while the install runs"
    window.find("label", "Operation completed", timeout=30)
    s.wait(lambda: uninhibits(s) == [1], "suspend allowed again")
    assert notifications(s) == [], "an install that ended in sight was told"


@scenario(timeout=60)
def a_session_manager_that_never_answers_holds_up_nothing(s):
    s.start_desktop_services("--hang-inhibit")
    window = open_app(s, "Cinderreel", speed=1)
    choose(s, window, "flatpak · this user")
    s.wait(lambda: inhibits(s), "suspend asked to be held off")
    # The window goes on answering while the question is out: the install's
    # progress and its end show long before any call would time out.
    window.find("label", "Operation completed", timeout=10)
    window.find("button", "Uninstall")
    assert uninhibits(s) == [], "a hold that was never granted was lifted"


@scenario(timeout=60)
def a_window_closed_mid_install_leaves_the_store_until_it_ends_and_tells(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=2)
    close_mid_install(s, window)
    assert s.store_status() is None, "the store ended in the middle of the install"
    s.wait(lambda: notifications(s), "a notification")
    [[app_id, _, notification]] = notifications(s)
    assert app_id == "io.marrowdale.Store", app_id
    assert notification["title"] == "Cinderreel is installed", notification
    assert notification["default-action"] == "app.open-app", notification
    assert notification["default-action-target"] == ["org.cinderreel.Cinderreel", "flatpak", "user"], notification
    s.wait(lambda: s.store_status() is not None, "the store to end with its work")
    assert s.store_status() == 0, f"the store ended with status {s.store_status()}"
    assert uninhibits(s) == [1], s.desktop_calls("session")


@scenario(timeout=60)
def an_install_that_ends_unwatched_is_told_and_its_notification_opens_the_page(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=3)
    choose(s, window, "flatpak · this user")
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    window.find("button", "Back").click()
    explore, library = window.find("page tab", "Explore"), window.find("page tab", "Library")
    s.unfocus()
    s.wait(lambda: "active" not in window.states, "another program to have the focus")
    s.wait(lambda: notifications(s), "a notification", timeout=20)
    [[_, _, notification]] = notifications(s)
    assert notification["title"] == "Cinderreel is installed", notification
    assert explore.selected, "the store left the explore view by itself"

    # Clicked, the notification opens the app's page.
    target = GLib.Variant("(sss)", notification["default-action-target"])
    s.activate_store_action(notification["default-action"].removeprefix("app."), target)
    window.find("button", "Version History")  # only an app's page has it
    window.find("label", "Cinderreel")
    window.find("button", "Uninstall")
    s.wait(lambda: library.selected, "the page opened over the library view")
    assert s.store_status() is None, "the store ended with its window open"


@scenario(timeout=60)
def an_install_whose_daemon_stops_lets_suspend_in_again(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=5)
    choose(s, window, "flatpak · this user")
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    s.wait(lambda: inhibits(s), "suspend held off")
    s.stop_daemon("user")
    window.find("label", "Operation failed: daemon stopped")
    s.wait(lambda: uninhibits(s) == [1], "suspend allowed again")
    assert len(inhibits(s)) == 1, inhibits(s)


@scenario(timeout=60)
def an_image_upgrade_holds_off_suspend_and_its_notification_opens_the_system_view(s):
    s.start_desktop_services()
    window = system_view.open_system(s, system_view.start(s, speed=2))
    window.find("button", "Check for Updates").click()
    window.find("label", "An update is available.")
    s.unfocus()
    s.wait(lambda: "active" not in window.states, "another program to have the focus")
    window.find("button", "Update").click()
    window.find("label", "Updating marrowdaleOS")
    s.wait(lambda: inhibits(s), "suspend held off")
    assert [(reason, flags) for _, _, reason, flags in inhibits(s)] == [
        ("Updating the operating system", SUSPEND_AND_LOGOUT)], inhibits(s)
    explore = window.find("page tab", "Explore")
    explore.click()
    s.wait(lambda: explore.selected, "the explore view")
    s.wait(lambda: notifications(s), "a notification", timeout=20)
    [[_, _, notification]] = notifications(s)
    assert notification["title"] == "Operating system update ready", notification
    assert notification["body"] == "Restart the computer to start using it.", notification
    assert (notification["default-action"], notification["default-action-target"]) == ("app.open-view", "system")
    assert uninhibits(s) == [1], s.desktop_calls("session")

    s.activate_store_action("open-view", GLib.Variant("s", "system"))
    system = window.find("page tab", "System")
    s.wait(lambda: system.selected, "the System view")
    window.find("label", "Release Channel")
    s.screenshot("opened-by-notification")


@scenario(timeout=60)
def updates_of_everything_that_end_unwatched_are_counted_and_open_the_library(s):
    s.start_desktop_services()
    window = start_library(s)
    window.find("label", "Pending Updates · 8")
    s.unfocus()
    s.wait(lambda: "active" not in window.states, "another program to have the focus")
    update_all_button(window).click()
    s.wait(lambda: len(notifications(s)) == 2, "a notification per daemon")
    titles = sorted(notification["title"] for _, _, notification in notifications(s))
    counts = [int(re.fullmatch(r"(\d+) updates? installed", title)[1]) for title in titles]
    assert sum(counts) == 8, titles
    for _, _, notification in notifications(s):
        assert (notification["default-action"], notification["default-action-target"]) == ("app.open-view", "library")


@scenario(timeout=60)
def quitting_in_the_middle_of_an_install_ends_the_store_cleanly(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=5)
    choose(s, window, "flatpak · this user")
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    s.wait(lambda: inhibits(s), "suspend held off")
    s.press("<Control>q")
    s.wait(lambda: s.store_status() is not None, "the store to end")
    assert s.store_status() == 0, f"the store ended with status {s.store_status()}"
    assert uninhibits(s) == [1], s.desktop_calls("session")


@scenario(timeout=60)
def updates_announced_while_no_window_shows_are_told_once(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=6)
    # With the window shown, it lists updates itself.
    announced(s, 1)
    s.stays(lambda: not notifications(s), "no notification while the window shows", 1)

    close_mid_install(s, window)
    settings_read = len([c for c in s.calls("user") if c["member"] == "GetDaemonSettings"])
    announced(s, 2)
    s.wait(lambda: notifications(s), "a notification")
    announced(s, 3)
    s.wait(lambda: len(notifications(s)) == 2, "the second announcement told")
    [first, second] = notifications(s)
    assert first[1] == second[1] == "updates-available", "each announcement replaces the one before"
    notice = first[2]
    assert re.fullmatch(r"\d+ updates? available", notice["title"]), notice
    assert notice["body"] == "Install them from the library.", notice
    assert (notice["default-action"], notice["default-action-target"]) == ("app.open-view", "library"), notice
    reads = [c for c in s.calls("user") if c["member"] == "GetDaemonSettings"][settings_read:]
    assert len(reads) == 2, "the setting is read for each announcement"
    assert s.store_status() is None, "the store ended in the middle of the install"


@scenario(timeout=60)
def announced_updates_are_not_told_when_notifications_are_off(s):
    settings = json.loads(DEMO.read_text())["scopes"]["user"]["settings"]
    settings["poller"]["notify"] = False
    state = s.folder / "state-user"
    state.mkdir(parents=True, exist_ok=True)
    (state / "settings.json").write_text(json.dumps(settings))
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=6)
    close_mid_install(s, window)
    reads = lambda: len([c for c in s.calls("user") if c["member"] == "GetDaemonSettings"])  # noqa: E731
    before = reads()
    announced(s, 1)
    s.wait(lambda: reads() > before, "the setting read")
    s.stays(lambda: not notifications(s), "no notification", 1)


@scenario(timeout=60)
def a_licence_question_brings_a_closed_window_back_instead_of_a_notification(s):
    s.start_desktop_services()
    window = open_app(s, "Quillwave Studio", query="quillwave", speed=2)
    window.find("button", "Install").click()
    window.find("button", re.compile(r"^Installing"))
    window.find("button", "Close").click()
    s.wait(lambda: not window.showing, "the window out of sight")
    window = window_back(s, timeout=20)
    window.find("alert", "Accept package license?")
    assert notifications(s) == [], "the question was told as a failure"
    s.stays(lambda: s.store_status() is None, "the store waits for the answer", 1)
    window.find("button", "Accept and Retry").click()
    window.find("button", "Uninstall", timeout=30)


@scenario(timeout=60)
def a_second_start_brings_a_window_closed_mid_install_back_to_stay(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=4)
    close_mid_install(s, window)
    status, errors = s.run_store()
    assert status == 0, f"the second start exited with status {status}:\n{errors}"
    window = window_back(s)
    window.find("label", "Operation completed", timeout=30)
    s.stays(lambda: s.store_status() is None and window.showing, "the store stays with its window", 1)
    assert notifications(s) == [], "an install that ended in sight was told"
