"""The keyboard and the mouse's extra buttons: refresh, close, type to
search, back from a page, and the window that lists the shortcuts."""

from harness import scenario, unnamed_controls
from test_explore import open_cell, search

SHORTCUTS = "Keyboard Shortcuts"


def count(s, member):
    return sum(1 for role in ("system", "user") for m in s.members(role) if m == member)


@scenario(timeout=60)
def f5_and_ctrl_r_refresh_as_the_refresh_button_does(s):
    s.start_daemons()
    window = s.start_store()
    library = window.find("page tab", "Library")
    library.click()
    s.wait(lambda: library.selected, "the library view")
    refresh = window.find("button", "Refresh")
    s.wait(lambda: count(s, "ListInstalled") == 2, "the library's first load from both daemons")
    for keys in ("F5", "<Control>r"):
        # While a refresh runs the button is off, and so are its keys.
        s.wait(lambda: "sensitive" in refresh.states, "the refresh button to be ready")
        before = count(s, "ListInstalled")
        s.press(keys)
        s.wait(lambda: count(s, "ListInstalled") == before + 2, f"{keys} to list the installed apps again")
    # On Explore there is no refresh button, and the keys ask for nothing.
    explore = window.find("page tab", "Explore")
    explore.click()
    s.wait(lambda: explore.selected, "the explore view")
    calls = len(s.calls("user")) + len(s.calls("system"))
    s.press("F5")
    s.press("<Control>r")
    s.stays(lambda: len(s.calls("user")) + len(s.calls("system")) == calls, "no call from Explore", 1)


@scenario
def ctrl_w_closes_the_window(s):
    s.start_daemons()
    window = s.start_store()
    window.find("page tab", "Explore")
    s.press("<Control>w")
    s.wait(lambda: s.store_status() == 0, "the store to end with its window closed")


@scenario
def typing_on_explore_opens_the_search_with_what_was_typed(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    # Keys typed in a dialog stay there.
    s.press("<Control><Shift>slash")
    window.find("dialog", SHORTCUTS)
    s.type("x")
    s.press("Escape")
    s.wait(lambda: not window.has("dialog", SHORTCUTS), "the shortcuts window to close")
    assert not window.has("entry", "Search packages..."), "typing in the dialog opened the search"

    s.type("tide")
    entry = window.find("entry", "Search packages...")
    s.wait(lambda: entry.text == "tide", "the typed letters in the search entry")
    s.wait(lambda: entry.focused, "the keyboard focus in the search entry")
    # The library's own search does not open by typing.
    s.press("Escape")
    s.wait(lambda: not window.has("entry", "Search packages..."), "the search bar to close")
    library = window.find("page tab", "Library")
    library.click()
    s.wait(lambda: library.selected, "the library view")
    s.type("x")
    s.stays(lambda: not window.has("entry"), "no search bar on the library view", 1)


@scenario(timeout=60)
def alt_left_and_the_mouse_back_button_go_back(s):
    s.start_daemons()
    window = s.start_store()
    open_cell(s, window.find("table cell", "Graphics"))
    window.find("table cell", "Inkblot")
    s.press("<Alt>Left")
    window.find("label", "Browse Categories")
    s.wait(lambda: not window.has("table cell", "Inkblot"), "the category page to go on Alt+Left")

    search(s, window, "tidewater")
    s.press("Return")
    open_cell(s, window.find("table cell", "Tidewater"))
    heading = window.find("label", "by Tidewater Audio Guild")
    s.click_mouse_button(heading, 8)
    s.wait(lambda: not window.has("label", "by Tidewater Audio Guild"), "the app page to go on the back button")
    window.find("table cell", "Tidewater")


def every_shortcut_row(dialog):
    return [row.name for row in dialog.find_all("list item")]


@scenario(timeout=60)
def the_shortcuts_window_lists_every_shortcut(s):
    s.start_daemons()
    window = s.start_store()
    window.find("page tab", "Explore")
    s.press("<Control><Shift>slash")
    dialog = window.find("dialog", SHORTCUTS)
    rows = s.wait(lambda: every_shortcut_row(dialog), "the shortcut rows")
    expected = ["Search", "Refresh", "Go Back", "Show Preferences", "Keyboard Shortcuts", "Close Window", "Quit"]
    for title in expected:
        assert any(row.startswith(title) for row in rows), f"no row for {title!r} in {rows}"
    assert not unnamed_controls(dialog), unnamed_controls(dialog)
    s.screenshot("shortcuts")
    s.press("Escape")
    s.wait(lambda: not window.has("dialog", SHORTCUTS), "the shortcuts window to close")

    # The main menu has it too, between Preferences and About.
    window.find("toggle button", "Main Menu").click()
    menu = window.find("menu", "Main Menu")
    items = s.wait(lambda: menu.find_all("menu item"), "the main menu's items")
    assert len(items) == 3, f"the main menu has {len(items)} items"
    items[1].click()
    window.find("dialog", SHORTCUTS)
