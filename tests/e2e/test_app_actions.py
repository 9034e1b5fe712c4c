"""An app's page in action: its screenshots, installing from a chosen source and
scope with progress, opening, removing, and its add-ons on the page and in the
dialog, against the demo catalogue."""

import re

from harness import scenario
from test_explore import open_cell, search


def launcher(s, app_id):
    """A desktop entry for app_id on the store's data path whose command only
    records that it ran; gives the record's path."""
    record = s.folder / f"launched-{app_id}"
    entries = s.folder / "data" / "applications"
    entries.mkdir(parents=True, exist_ok=True)
    (entries / f"{app_id}.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Launch record\n"
        f"Exec=touch {record}\n")
    return record


def open_app(s, name, query=None, system=(), user=(), speed=0):
    s.start_daemon("system", *system, speed=speed)
    s.start_daemon("user", *user, speed=speed)
    window = s.start_store()
    window.find("table cell", "Graphics")  # the browse view has loaded
    search(s, window, query or name.lower())
    s.press("Return")
    open_cell(s, window.find("table cell", name))
    window.find("label", name)
    return window


def choose(s, window, label):
    """Opens the install menu and picks label."""
    window.find("toggle button", "Choose a source").click()
    window.find("button", label).click()


def addon_button(window, name, label, timeout=10):
    """The button of an add-on's row, once it reads label."""
    row = window.find("list item", re.compile(re.escape(name)))
    return row.find("button", label, timeout=timeout)


def installs(s, role):
    return [c["args"] for c in s.calls(role) if c["member"] == "Install"]


@scenario(timeout=60)
def the_carousel_pages_and_the_viewer_shows_captions(s):
    window = open_app(s, "Cinderreel")
    prev = window.find("button", "Previous Screenshot")
    nxt = window.find("button", "Next Screenshot")
    s.wait(lambda: "sensitive" not in prev.states and "sensitive" in nxt.states, "previous off at the first page")
    nxt.click()
    s.wait(lambda: "sensitive" in prev.states, "previous on at the second page")
    nxt.click()
    s.wait(lambda: "sensitive" not in nxt.states, "next off at the last page")
    s.screenshot("carousel")
    window.find("button", "View Screenshots").click()
    window.find("label", "Exporting for the web")
    s.screenshot("viewer")
    viewer_prev = [b for b in window.find_all("button", "Previous Screenshot")]
    viewer_prev[-1].click()
    window.find("label", "Colour wheels")


@scenario(timeout=60)
def install_for_all_users_shows_progress_then_open_and_trash(s):
    record = launcher(s, "org.cinderreel.Cinderreel")
    window = open_app(s, "Cinderreel", speed=1)
    s.screenshot("install-button")
    window.find("toggle button", "Choose a source").click()
    for label in ("flatpak · this user", "flatpak · all users", "appimage · this user", "appimage · all users"):
        window.find("button", label)
    s.screenshot("install-menu")
    window.find("button", "flatpak · all users").click()
    window.find("button", re.compile(r"^Installing\.\.\. \d+%$"))
    window.find("label", "Operation completed", timeout=30)
    assert installs(s, "system") == [["org.cinderreel.Cinderreel", "flatpak"]], s.calls("system")
    window.find("button", "Uninstall")
    window.find("button", "Open").click()
    s.wait(record.exists, "the launch recorded")
    s.wait(lambda: any(c["member"] == "GetDetails" for c in s.calls("system")), "fresh details from the system daemon")


@scenario(timeout=60)
def an_app_installed_for_all_users_shows_as_installed(s):
    window = open_app(s, "Inkwell")
    # Installed system-wide from apt and flatpak: the page shows it installed.
    window.find("button", "Uninstall")
    s.screenshot("installed")


@scenario(timeout=60)
def a_failing_install_toasts_and_returns_to_install(s):
    window = open_app(s, "Hollowtide Radio", query="hollowtide")
    choose(s, window, "snap · all users")
    window.find("label", "Operation failed: download interrupted: the mirror sent a damaged archive")
    s.wait(lambda: window.has("toggle button", "Choose a source"), "the install choices back")
    assert not window.has("button", "Uninstall")


@scenario(timeout=60)
def accepting_the_licence_retries_and_ends_installed(s):
    window = open_app(s, "Quillwave Studio", query="quillwave")
    window.find("button", "Install").click()
    window.find("button", "Accept and Retry").click()
    window.find("button", "Uninstall", timeout=30)


@scenario(timeout=60)
def uninstall_counts_the_add_ons_and_lists_them_again(s):
    window = open_app(s, "Tidewater")
    # Installed for all users: its add-ons are listed there.
    window.find("label", "Add-Ons")
    window.find("label", "Extra Codecs")
    assert any(c["member"] == "ListAddons" for c in s.calls("system")), s.calls("system")
    window.find("button", "Uninstall").click()
    window.find("label", "Its 2 add-ons will be removed as well.")
    s.screenshot("confirm")
    buttons = window.find_all("button", "Uninstall")
    buttons[-1].click()
    s.wait(lambda: any(c["member"] == "Uninstall" for c in s.calls("system")), "the removal asked of the system daemon")
    uninstall = [c["args"] for c in s.calls("system") if c["member"] == "Uninstall"]
    assert uninstall == [["org.tidewater.Tidewater", "flatpak"]], uninstall
    window.find("label", "Operation completed")
    s.wait(lambda: window.has("toggle button", "Choose a source"), "the install choices back")


@scenario(timeout=60)
def an_add_on_installs_and_is_removed_on_the_page(s):
    window = open_app(s, "Pinegrain")
    window.find("label", "Raw Developer")
    addon_button(window, "Raw Developer", "Install").click()
    addon_button(window, "Raw Developer", "Remove", timeout=30)
    adds = installs(s, "user")
    assert adds == [["studio.pinegrain.Pinegrain.Plugin.RawDeveloper", "flatpak"]], adds
    s.screenshot("addons")
    addon_button(window, "Halftone", "Remove").click()
    addon_button(window, "Halftone", "Install", timeout=30)


@scenario(timeout=60)
def the_add_ons_dialog_installs_from_a_card(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    search(s, window, "pinegrain")
    s.press("Return")
    window.find("button", "Manage Add-Ons (3)").click()
    window.find("label", "Add-Ons for Pinegrain")
    addon_button(window, "Raw Developer", "Install").click()
    addon_button(window, "Raw Developer", "Remove", timeout=30)
    s.screenshot("addons-dialog")


@scenario(timeout=60)
def the_add_ons_dialog_shows_its_error(s):
    s.start_daemons(user=["--fail=ListAddons:catalogue <b>offline</b>"])
    window = s.start_store()
    window.find("table cell", "Graphics")
    search(s, window, "pinegrain")
    s.press("Return")
    window.find("button", "Manage Add-Ons (3)").click()
    window.find("label", "Could not load add-ons")
    window.find("label", re.compile("catalogue <b>offline</b>"))
    s.screenshot("addons-error")
