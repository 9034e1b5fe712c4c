"""An app's page in action: its screenshots, installing from a chosen source and
scope with progress, opening, removing (where the app is installed), the release
marked installed, starts the daemon refuses, and its add-ons on the page and in
the dialog (in the scope the app is installed in or its backend's default; also
nameless, failing, or counted but not listed), against the demo catalogue;
screenshots served in every form against a fixture catalogue."""

import ctypes
import re
from pathlib import Path

import pyatspi

from harness import scenario, unnamed_controls
from test_explore import open_cell, search

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures"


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


def open_app(s, name, query=None, system=(), user=(), speed=0, path=None):
    s.start_daemon("system", *system, speed=speed)
    s.start_daemon("user", *user, speed=speed)
    window = start_store(s, path)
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


def calls_of(s, member):
    """The arguments of each call of member, per daemon."""
    return {role: [c["args"] for c in s.calls(role) if c["member"] == member] for role in ("system", "user")}


def confirm_uninstall(window):
    window.find("button", "Uninstall").click()
    window.find("alert", re.compile("^Uninstall ")).find("button", "Uninstall").click()


def scroll_into_sight(s, window, node):
    """Turns the mouse wheel over the window until node is wholly inside it."""
    window_box = window.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)

    def in_sight():
        box = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        if box.y >= 0 and box.y + box.height <= window_box.height:
            return True
        pyatspi.Registry.generateMouseEvent(window_box.width // 2, window_box.height // 2,
                                            "b5c" if box.y > 0 else "b4c")
        return False

    s.wait(in_sight, f"{node} in sight")
    return node


def release_marked(window, version):
    """Whether the release card of version on screen carries the "Installed" mark."""
    card = window.find("label", version).accessible.parent
    return any(child is not None and child.name == "Installed" for child in card)


def tidewater_marks_its_installed_release(s, window):
    """On Tidewater's page (4.1.0 installed, 4.2.0 offered): only 4.1.0 is
    marked, in "What's New" and in the version history."""
    window.find("label", "What's New")
    assert not release_marked(window, "4.2.0")
    open_cell(s, scroll_into_sight(s, window, window.find("button", "Version History")))
    window.find("label", "Tidewater Releases")
    assert release_marked(window, "4.1.0")
    assert not release_marked(window, "4.2.0")


def start_store(s, path=None):
    """The store, looking for programs only in path when given (the root has
    run0 in /usr/bin, so the usual PATH always escalates)."""
    if path is None:
        return s.start_store()
    saved, s.env["PATH"] = s.env["PATH"], str(path)
    try:
        return s.start_store()
    finally:
        s.env["PATH"] = saved


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def resize(s, window, width, height=760):
    """Gives the store's window a size, as a window manager would (Xvfb runs
    none): its one viewable top-level window that is not a popup."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_Attributes)]
    x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = x.XFree.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(s.env["DISPLAY"].encode())
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(display, x.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                     ctypes.byref(children), ctypes.byref(count))
        tops = []
        for i in range(count.value):
            attributes = _Attributes()
            x.XGetWindowAttributes(display, children[i], ctypes.byref(attributes))
            if attributes.map_state == 2 and not attributes.override_redirect:
                tops.append(children[i])
        x.XFree(children)
        assert len(tops) == 1, f"{len(tops)} top-level windows on the screen"
        x.XResizeWindow(display, tops[0], width, height)
        x.XFlush(display)
    finally:
        x.XCloseDisplay(display)
    s.wait(lambda: window.accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width == width,
           f"the window {width} pixels wide")


def placeholders(node):
    """The missing-image icons below node, by their 48 pixels: a slide's stack
    exposes all its children, and only the one shown has a size."""
    return [n for n in node.find_all("image")
            if n.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS).width == 48]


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
def the_licence_question_is_not_answered_with_a_failure_and_cancel_ends_quietly(s):
    window = open_app(s, "Quillwave Studio", query="quillwave")
    window.find("button", "Install").click()
    alert = window.find("alert", "Accept package license?")
    # The refusal has reached the page: its install control is back.
    s.wait(lambda: window.has("button", "Install") and not window.has("button", re.compile("^Installing")),
           "the install control back")
    failed = lambda: window.has("label", re.compile("^Operation failed"))
    s.stays(lambda: not failed(), "no failure told under the question")
    alert.find("button", "Cancel").click()
    s.wait(lambda: not window.has("alert", "Accept package license?"), "the question to close")
    s.stays(lambda: not failed(), "no failure told after Cancel")
    assert installs(s, "user") + installs(s, "system") == [["quillwave-studio", "nix"]], "not retried"
    assert "AcceptNixLicense" not in s.members("user") + s.members("system")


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


@scenario(timeout=60)
def add_ons_without_a_name_or_that_fail_show_as_they_are(s):
    window = open_app(s, "Shutterleaf")
    window.find("label", "Add-Ons")
    # Names are plain text; a nameless add-on shows its ID.
    addon_button(window, "Film Looks & Grain", "Install")
    addon_button(window, "photos.shutterleaf.Shutterleaf.Codec.Heif", "Install")
    addon_button(window, "Cloud Sync", "Install").click()
    window.find("label", "Operation failed: the add-on server refused the download (403 Forbidden)", timeout=20)
    addon_button(window, "Cloud Sync", "Install")
    adds = calls_of(s, "Install")
    assert adds == {"system": [], "user": [["photos.shutterleaf.Shutterleaf.Sync.Cloud", "flatpak"]]}, adds
    s.screenshot("addons")


@scenario(timeout=60)
def add_ons_of_an_app_installed_nowhere_go_to_its_default_scope(s):
    # The system daemon answers the search first, and its scope comes first
    # in the merged hit; a flatpak app's add-ons still belong to this user.
    window = open_app(s, "Shutterleaf", user=["--delay=Search:400"])
    addon_button(window, "Film Looks & Grain", "Install").click()
    addon_button(window, "Film Looks & Grain", "Remove", timeout=20)
    window.find("button", "Back").click()
    window.find("button", "Manage Add-Ons (3)").click()
    window.find("label", "Add-Ons for Shutterleaf")
    s.wait(lambda: len(calls_of(s, "ListAddons")["user"]) == 2, "the dialog's listing")
    listings, adds = calls_of(s, "ListAddons"), calls_of(s, "Install")
    assert listings["system"] == [], listings
    assert adds == {"system": [], "user": [["photos.shutterleaf.Shutterleaf.Presets.Film", "flatpak"]]}, adds


@scenario(timeout=60)
def installed_for_all_users_from_the_menu_it_is_marked_and_removed_there(s):
    window = open_app(s, "Ferrylink")
    assert not release_marked(window, "1.1.0")
    choose(s, window, "Install for all users")
    window.find("label", "Operation completed")
    s.wait(lambda: release_marked(window, "1.1.0"), "the installed release marked")
    confirm_uninstall(window)
    s.wait(lambda: window.has("toggle button", "Choose a source"), "the install choices back")
    removals = calls_of(s, "Uninstall")
    assert removals == {"system": [["net.ferrylink.Ferrylink", "flatpak"]], "user": []}, removals
    assert not window.has("label", re.compile("Operation failed"))
    s.wait(lambda: not release_marked(window, "1.1.0"), "the mark gone")


@scenario(timeout=60)
def an_installed_hit_marks_the_release_it_has(s):
    # Tidewater 4.1.0 is installed for all users; 4.2.0 is offered.
    window = open_app(s, "Tidewater")
    tidewater_marks_its_installed_release(s, window)


@scenario(timeout=60)
def an_install_the_daemon_refuses_to_start_gives_the_buttons_back(s):
    window = open_app(s, "Shutterleaf", user=["--fail=Install:no space left on device"])
    for label, button in (("the app", lambda: window.find("button", "Install")),
                          ("an add-on", lambda: addon_button(window, "Film Looks & Grain", "Install"))):
        asked = len(installs(s, "user"))
        button().click()
        # Asked, so the click has made the button busy.
        s.wait(lambda: len(installs(s, "user")) == asked + 1, f"the install of {label} asked")
        s.wait(lambda: "sensitive" in button().states, f"the button of {label} back")
    assert installs(s, "system") == [], s.calls("system")
    window.find("label", "install: no space left on device")


@scenario(timeout=60)
def a_removal_the_daemon_refuses_to_start_gives_the_button_back(s):
    window = open_app(s, "Tidewater", system=["--fail=Uninstall:the package database is locked"])
    confirm_uninstall(window)
    s.wait(lambda: calls_of(s, "Uninstall")["system"], "the removal asked")
    window.find("label", "uninstall: the package database is locked")
    s.wait(lambda: "sensitive" in window.find("button", "Uninstall").states, "the uninstall button back")

@scenario(timeout=90)
def the_add_ons_dialog_names_every_control_wide_and_narrow(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    search(s, window, "shutterleaf")
    s.press("Return")
    window.find("button", "Manage Add-Ons (3)").click()
    dialog = window.find("dialog", "Add-Ons for Shutterleaf")
    addon_button(dialog, "Cloud Sync", "Install")
    problems = unnamed_controls(dialog)
    assert not problems, "controls without an accessible name:\n" + "\n".join(problems)
    for width in (1100, 360):
        resize(s, window, width)
        addon_button(dialog, "Cloud Sync", "Install")
        s.screenshot(f"addons-dialog-{width}")


@scenario(timeout=60)
def an_app_that_counts_add_ons_it_cannot_list(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    search(s, window, "atlas")
    s.press("Return")
    window.find("button", "Manage Add-Ons (2)").click()
    window.find("label", "No add-ons available")
    s.screenshot("empty")
    s.press("Escape")
    s.wait(lambda: not window.has("label", "No add-ons available"), "the dialog closed")
    def listings():
        # Installed nowhere: asked where a flatpak app installs by default.
        return s.members("user").count("ListAddons")

    before = listings()
    open_cell(s, window.find("table cell", "Atlas Tiles"))
    window.find("label", "Learn countries, capitals and flags")
    s.wait(lambda: listings() > before, "the page's listing")
    assert "ListAddons" not in s.members("system"), s.calls("system")
    # The section stands while the list is asked for, and goes with the empty answer.
    s.wait(lambda: not window.has("label", "Add-Ons"), "no add-on section")


@scenario(timeout=90)
def the_viewer_shows_each_picture_a_placeholder_or_a_spinner(s):
    fixture = f"--catalogue={FIXTURES / 'screenshots' / 'catalogue.json'}"
    s.start_daemons(system=[fixture], user=[fixture])
    window = s.start_store()
    window.find("label", "Browse Categories")
    search(s, window, "lanternslide")
    s.press("Return")
    open_cell(s, window.find("table cell", "Lanternslide"))
    window.find("button", "View Screenshots").click()
    viewer = window.find("dialog", "Screenshots")
    viewer.find("label", "Only the full-size picture")
    s.wait(lambda: len(placeholders(viewer)) == 1, "one placeholder, for the missing picture")
    problems = unnamed_controls(viewer)
    assert not problems, "controls without an accessible name:\n" + "\n".join(problems)
    # The slow picture's spinner comes and goes too fast to catch here: it is
    # for people to see on the screenshots.
    for caption in ("Only the thumbnail", "A slow server", "Nothing at either address"):
        viewer.find("button", "Next Screenshot").click()
        viewer.find("label", caption)
        s.screenshot("viewer-" + caption.split()[-1])
