"""The System view: the image's channel and deployments, upgrading,
restarting, switching channel and rolling back, as the system daemon's image
object and its login manager stand-in report them."""

from harness import scenario
from system_view import calls_of, choose, dialog, no_call_of, no_gtk_warnings, open_system, press_row, row, start


@scenario
def the_channel_and_deployments_show_as_the_daemon_reports_them(s):
    window = open_system(s, start(s))
    assert row(window, "Stable") == ["Stable", "Recommended for most people."]
    assert row(window, "Current") == ["Current", "42.20261201.0 · Dec 1 2026", "Running"]
    assert row(window, "Previous") == ["Previous", "42.20261115.0 · Nov 15 2026", "Pinned", "Roll Back"]
    assert not window.has("list item", "Pending")
    s.screenshot("system-view")


@scenario
def a_switch_waiting_for_a_restart_shows_the_new_channel_and_the_pending_image(s):
    window = open_system(s, start(s, fixture="staged-other-channel.json"))
    assert row(window, "Beta") == ["Beta", "Staged — restart to apply."]
    assert row(window, "Pending") == ["Pending", "43.20261210.1 · Dec 10 2026", "Restart to apply"]
    window.find("label", "Update staged. Restart to apply.")
    window.find("button", "Restart…")
    # The picker marks the pending channel, so choosing Beta again does nothing.
    press_row(s, window.find("list item", "Beta"))
    picker = dialog(window, "Change Channel")
    choose(s, picker, "Beta")
    no_call_of(s, "SwitchChannel", "no channel switch for the channel already chosen")


@scenario
def an_image_by_digest_is_on_no_channel(s):
    window = open_system(s, start(s, fixture="booted-digest.json"))
    image = "registry.demo.example/marrowdale/os@sha256:5b1e0c3f9a7d4e2b8c6a1f0e9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a3f2e1d0c"
    assert row(window, "Not on a channel") == ["Not on a channel", image]


@scenario
def an_image_tagged_latest_is_on_stable(s):
    window = open_system(s, start(s, fixture="booted-latest.json"))
    assert row(window, "Stable") == ["Stable", "Recommended for most people."]


@scenario
def canary_reads_as_unstable_and_a_pinned_rollback_says_so(s):
    window = open_system(s, start(s, fixture="canary.json"))
    assert row(window, "Unstable") == ["Unstable", "Newest builds. May not work."]
    assert row(window, "Current")[1:] == ["44.20261201.2 · Dec 1 2026", "Running"]
    assert row(window, "Previous")[1:3] == ["42.20261115.0 · Nov 15 2026", "Pinned"]


@scenario
def deployments_without_version_or_time_show_their_image(s):
    window = open_system(s, start(s, fixture="no-version-no-time.json"))
    image = "registry.demo.example/marrowdale/os:stable"
    assert row(window, "Current") == ["Current", image, "Running"]
    assert row(window, "Previous")[:2] == ["Previous", image]
    # Without a version the rollback names the image.
    window.find("button", "Roll Back").click()
    question = dialog(window, "Roll back the operating system?")
    question.find("label", f"The system will return to {image} on the next restart. "
                           "Apps and files in your home directory are not affected.")
    s.screenshot("rollback-dialog-image")
    no_gtk_warnings(s)
    question.find("button", "Cancel").click()
    no_call_of(s, "Rollback", "no rollback after Cancel")


@scenario
def without_a_booted_deployment_the_system_tab_stays_hidden(s):
    window = start(s, fixture="no-booted.json")
    window.find("page tab", "Library")
    s.wait(lambda: calls_of(s, "Status"), "the image's status to be asked for")
    s.stays(lambda: not window.has("page tab", "System"), "no System tab")


@scenario(timeout=60)
def checking_updating_and_restarting(s):
    window = open_system(s, start(s, speed=1))
    window.find("button", "Check for Updates").click()
    window.find("label", "An update is available.")
    s.screenshot("before-upgrade")
    window.find("button", "Update").click()
    window.find("label", "Updating marrowdaleOS")
    s.screenshot("upgrading")
    window.find("label", "Update staged. Restart to apply.", timeout=20)
    assert row(window, "Pending")[2] == "Restart to apply"
    s.screenshot("after-upgrade")
    assert [c["args"] for c in calls_of(s, "Upgrade")] == [[]]

    window.find("button", "Restart…").click()
    question = dialog(window, "Restart now?")
    question.find("label", "marrowdaleOS will restart to finish applying the staged update. Save your work first.")
    s.screenshot("restart-dialog")
    question.find("button", "Restart").click()
    s.wait(lambda: calls_of(s, "Reboot"), "the login manager to be asked to reboot")
    s.stays(lambda: len(calls_of(s, "Reboot")) == 1, "one reboot request")
    assert calls_of(s, "Reboot")[0]["args"] == [True]


@scenario
def cancelling_the_restart_asks_nothing(s):
    window = open_system(s, start(s, fixture="staged-other-channel.json"))
    window.find("button", "Restart…").click()
    dialog(window, "Restart now?").find("button", "Cancel").click()
    no_call_of(s, "Reboot", "no reboot request after Cancel")


@scenario
def switching_channel(s):
    window = open_system(s, start(s))
    press_row(s, window.find("list item", "Stable"))
    picker = dialog(window, "Change Channel")
    picker.find("label", "Switching downloads the new image and applies after a restart.")
    s.screenshot("channel-picker")
    # The channel followed already: nothing.
    choose(s, picker, "Stable")
    s.wait(lambda: not window.has("alert", "Change Channel"), "the picker to close")
    no_call_of(s, "SwitchChannel", "no switch to the channel followed")

    # Unstable asks first; Cancel leaves it.
    press_row(s, window.find("list item", "Stable"))
    choose(s, dialog(window, "Change Channel"), "Unstable")
    question = dialog(window, "Switch to Unstable?")
    question.find("label", "Unstable gets the newest builds and can fail to boot. It's for testing. "
                           "You can switch back anytime.")
    s.screenshot("unstable-dialog")
    question.find("button", "Cancel").click()
    s.wait(lambda: not window.has("alert"), "the question to close")
    no_call_of(s, "SwitchChannel", "no switch after Cancel")

    press_row(s, window.find("list item", "Stable"))
    choose(s, dialog(window, "Change Channel"), "Beta")
    s.wait(lambda: calls_of(s, "SwitchChannel"), "the switch to beta")
    window.find("list item", "Beta")
    assert row(window, "Beta") == ["Beta", "Staged — restart to apply."]
    assert [c["args"] for c in calls_of(s, "SwitchChannel")] == [["beta"]]


@scenario
def rolling_back_asks_names_the_version_and_starts_once(s):
    window = open_system(s, start(s, system=["--delay=Rollback:1500"]))
    button = window.find("button", "Roll Back")
    button.click()
    question = dialog(window, "Roll back the operating system?")
    question.find("label", "The system will return to version 42.20261115.0 on the next restart. "
                           "Apps and files in your home directory are not affected.")
    s.screenshot("rollback-dialog")
    no_gtk_warnings(s)
    question.find("button", "Roll Back").click()
    window.find("label", "Rolling back marrowdaleOS")
    # A second click while the first rollback starts does nothing.
    button.click()
    window.find("list item", "Pending", timeout=15)
    s.stays(lambda: len(calls_of(s, "Rollback")) == 1, "one rollback")
    # Closing may still be under way on a busy machine; a second question would stay.
    s.wait(lambda: not window.has("alert", "Roll back the operating system?"), "no rollback question left")
