"""The store as a citizen of the desktop session: it holds off suspend and
logout while its operations run, tells the notification server how work
ended that nobody watched, and stays until its work is done. The desktop's
services are stand-ins that record their calls (desktop_services.py)."""

import re

from gi.repository import GLib

from harness import scenario
from test_app_actions import choose, open_app

SUSPEND_AND_LOGOUT = 4 | 1  # GtkApplicationInhibitFlags


def inhibits(s):
    return [c["args"] for c in s.desktop_calls("session") if c["member"] == "Inhibit"]


def uninhibits(s):
    return [c["args"][0] for c in s.desktop_calls("session") if c["member"] == "Uninhibit"]


def notifications(s):
    return [c["args"] for c in s.desktop_calls("notifications") if c["member"] == "AddNotification"]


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
    print(notifications(s))


@scenario(timeout=60)
def a_window_closed_mid_install_leaves_the_store_until_it_ends_and_tells(s):
    s.start_desktop_services()
    window = open_app(s, "Cinderreel", speed=2)
    choose(s, window, "flatpak · this user")
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    window.find("button", "Close").click()
    s.wait(lambda: not window.showing, "the window out of sight")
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
    window = open_app(s, "Cinderreel", speed=2)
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
