"""A daemon that hangs or goes away: the other daemon's answers still show at
once, and what the gone daemon was doing ends instead of running for ever."""

import re

from harness import scenario
from test_app_actions import choose
from test_explore import open_cell, search
from test_library import open_library

BANNER = "Store daemons unavailable - install and update features are disabled"
# A hung daemon's part is waited for three seconds; the rest is room for a busy machine.
SOON = 8
# An app each daemon reports installed in the demo catalogue.
INSTALLED = {"system": "Inkwell", "user": "Starlit Solitaire"}
# The install choice that goes to each daemon.
INSTALL_CHOICE = {"system": "flatpak · all users", "user": "flatpak · this user"}


def the_other(role):
    return "user" if role == "system" else "system"


def a_hung_daemon_holds_back_nothing(s, hung):
    answering = the_other(hung)
    s.start_daemon(answering)
    s.start_daemon(hung, "--hang=*")  # keeps its name and answers pings, but no method
    window = s.start_store()
    window.find("table cell", "Graphics", timeout=SOON)

    search(s, window, "tide")
    s.press("Return")
    window.find("table cell", "Tidewater", timeout=SOON)
    assert [c["args"] for c in s.calls(answering) if c["member"] == "Search"] == [["tide"]], s.calls(answering)

    s.press("Escape")
    open_library(s, window)
    window.find("list item", INSTALLED[answering], timeout=SOON)
    assert not window.has("label", "Nothing installed yet")
    assert not window.has("label", BANNER), "both daemons own their names and answer pings"


@scenario(timeout=60)
def a_hung_user_daemon_holds_back_nothing(s):
    a_hung_daemon_holds_back_nothing(s, "user")


@scenario(timeout=60)
def a_hung_system_daemon_holds_back_nothing(s):
    a_hung_daemon_holds_back_nothing(s, "system")


def a_daemon_gone_mid_install_ends_it(s, gone):
    s.start_daemon(the_other(gone))
    s.start_daemon(gone, speed=10)  # an install of some twenty seconds: still running when the daemon goes
    window = s.start_store()
    window.find("table cell", "Graphics")
    search(s, window, "cinderreel")
    s.press("Return")
    open_cell(s, window.find("table cell", "Cinderreel"))
    choose(s, window, INSTALL_CHOICE[gone])
    window.find("button", re.compile(r"^Installing"))
    assert not window.has("label", BANNER)

    s.stop_daemon(gone)  # ends without another signal, as a crash would
    window.find("label", "Operation failed: daemon stopped")
    s.wait(lambda: window.has("toggle button", "Choose a source"), "the install choices back")
    window.find("button", "Back").click()  # the banner is the main page's
    window.find("label", BANNER)
    s.screenshot("daemon-gone")

    s.start_daemon(gone)
    s.wait(lambda: not window.has("label", BANNER), "the banner to go once the daemon is back")


@scenario(timeout=60)
def the_user_daemon_gone_mid_install_ends_it_until_it_is_back(s):
    a_daemon_gone_mid_install_ends_it(s, "user")


@scenario(timeout=60)
def the_system_daemon_gone_mid_install_ends_it_until_it_is_back(s):
    a_daemon_gone_mid_install_ends_it(s, "system")
