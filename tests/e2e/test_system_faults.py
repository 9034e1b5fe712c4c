"""The System view when the image service or the login manager fails: each
failure is told, and the view with its way back stays; and every control of
the view and its dialogs has a name."""

import re

from harness import scenario, unnamed_controls
from system_view import calls_of, choose, dialog, open_system, press_row, start


@scenario
def a_failed_check_keeps_the_view_and_says_why(s):
    window = open_system(s, start(s, system=["--fail=CheckUpgrade:registry unreachable"]))
    window.find("button", "Check for Updates").click()
    window.find("label", "Could not check for updates: os CheckUpgrade: registry unreachable")
    # The view, and the way back with it, stays.
    s.stays(lambda: window.has("page tab", "System") and window.has("button", "Roll Back"), "the System view")


@scenario
def an_update_that_ends_failed_says_so(s):
    window = open_system(s, start(s, system=["--fail-operation=Upgrade:no space left on device"]))
    window.find("button", "Check for Updates").click()
    window.find("button", "Update").click()
    window.find("label", "Update failed: no space left on device")
    window.find("label", "Operation failed: no space left on device")
    s.stays(lambda: window.has("button", "Roll Back") and not window.has("list item", "Pending"),
            "the view as before")


@scenario
def an_update_refused_says_so(s):
    window = open_system(s, start(s, system=["--fail=Upgrade:updates are paused"]))
    window.find("button", "Check for Updates").click()
    window.find("button", "Update").click()
    window.find("label", "Could not start update: os upgrade: updates are paused")
    s.wait(lambda: not window.has("label", "Updating marrowdaleOS"), "the progress card to go")


@scenario
def refused_rollback_switch_and_restart_say_so(s):
    window = open_system(s, start(s, fixture="staged-other-channel.json", system=[
        "--fail=Rollback:nothing to roll back to", "--fail=SwitchChannel:channels are locked",
        "--fail=Reboot:not authorised"]))
    press_row(s, window.find("list item", "Beta"))
    choose(s, dialog(window, "Change Channel"), "Stable")
    window.find("label", "Could not switch channel: os switch channel: channels are locked")

    window.find("button", "Restart…").click()
    dialog(window, "Restart now?").find("button", "Restart").click()
    window.find("label", "Could not restart: not authorised")


@scenario
def a_refused_rollback_says_so(s):
    window = open_system(s, start(s, system=["--fail=Rollback:the previous image is gone"]))
    window.find("button", "Roll Back").click()
    dialog(window, "Roll back the operating system?").find("button", "Roll Back").click()
    window.find("label", "Could not roll back: os rollback: the previous image is gone")


@scenario
def the_window_answers_while_the_login_manager_takes_its_time(s):
    window = open_system(s, start(s, fixture="staged-other-channel.json", system=["--delay=Reboot:5000"]))
    window.find("button", "Restart…").click()
    dialog(window, "Restart now?").find("button", "Restart").click()
    s.wait(lambda: not window.has("alert"), "the question to close")
    # The request waits five seconds for its answer; the window does not.
    library = window.find("page tab", "Library")
    library.click()
    s.wait(lambda: library.selected, "the Library view while the restart is asked for", timeout=3)
    assert not calls_of(s, "Reboot"), "the login manager answered early"
    s.wait(lambda: calls_of(s, "Reboot"), "the login manager to answer")
    assert not window.has("label", re.compile("^Could not restart"))


@scenario
def every_control_of_the_system_view_has_a_name(s):
    window = open_system(s, start(s, fixture="staged-other-channel.json"))
    problems = unnamed_controls(window)
    press_row(s, window.find("list item", "Beta"))
    picker = dialog(window, "Change Channel")
    problems += unnamed_controls(picker)
    picker.find("button", "Cancel").click()
    for opener, heading in (("Restart…", "Restart now?"), ("Roll Back", "Roll back the operating system?")):
        window.find("button", opener).click()
        question = dialog(window, heading)
        problems += unnamed_controls(question)
        question.find("button", "Cancel").click()
        s.wait(lambda: not window.has("alert", heading), f"the {heading!r} dialog to close")
    assert not problems, "controls without an accessible name:\n" + "\n".join(problems)
