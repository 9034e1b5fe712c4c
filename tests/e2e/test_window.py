"""The main window as a person first meets it."""

from harness import scenario, unnamed_controls

BANNER = "Store daemons unavailable - install and update features are disabled"


@scenario
def the_window_appears_titled_store_with_its_views(s):
    s.start_daemons()
    window = s.start_store()
    assert window.name == "Store", f"the window is titled {window.name!r}"
    # The third view, System, gets its tab once the system page reports an OS image.
    window.find("page tab", "Explore")
    window.find("page tab", "Library")
    # Handing the window its controller asks both daemons for their backends.
    for role in ("system", "user"):
        s.wait(lambda: "ListBackends" in s.members(role), f"the {role} daemon to be asked for its backends")


@scenario
def no_banner_while_both_daemons_answer(s):
    s.start_daemons()
    window = s.start_store()
    window.find("page tab", "Explore")
    s.stays(lambda: not window.has(name=BANNER), "no daemon banner")


@scenario
def the_banner_tells_when_neither_daemon_runs(s):
    window = s.start_store()
    window.find("label", BANNER)


@scenario
def ctrl_f_opens_the_search_bar_with_the_focus_in_it(s):
    s.start_daemons()
    window = s.start_store()
    window.find("page tab", "Explore")
    s.press("<Control>f")
    entry = window.find("entry", "Search packages...")
    s.wait(lambda: entry.focused, "the keyboard focus in the search entry")
    s.type("ink")
    s.wait(lambda: entry.text == "ink", "the typed text in the search entry")
    s.press("<Control>f")
    s.wait(lambda: not window.has("entry", "Search packages..."), "the search bar to close on a second Ctrl+F")


def pressed(toggle):
    return bool(toggle.states & {"checked", "pressed"})


@scenario
def escape_closes_the_search_bar_and_releases_the_toggle(s):
    s.start_daemons()
    window = s.start_store()
    for view, placeholder in (("Explore", "Search packages..."), ("Library", "Search your library...")):
        tab = window.find("page tab", view)
        tab.click()
        s.wait(lambda: tab.selected, f"the {view} view")
        toggle = window.find("toggle button", "Search")
        s.press("<Control>f")
        entry = window.find("entry", placeholder)
        s.wait(lambda: entry.focused, f"the keyboard focus in the {view} search entry")
        s.wait(lambda: pressed(toggle), "the Search toggle to be down")
        s.press("Escape")
        s.wait(lambda: not window.has("entry", placeholder), f"the {view} search bar to close on Escape")
        s.wait(lambda: not pressed(toggle), "the Search toggle to come up with it")
        # So the next Ctrl+F opens the bar again, rather than seeming to do nothing.
        s.press("<Control>f")
        entry = window.find("entry", placeholder)
        s.wait(lambda: entry.focused, f"the keyboard focus back in the {view} search entry")
        s.press("Escape")
        s.wait(lambda: not window.has("entry", placeholder), f"the {view} search bar to close again")


def open_about(s, window):
    window.find("toggle button", "Main Menu").click()
    menu = window.find("menu", "Main Menu")
    # Items of a menu model have no accessible name in GTK; they are picked by
    # place: "Preferences", "Keyboard Shortcuts", then "About Store".
    items = s.wait(lambda: menu.find_all("menu item"), "the main menu's items")
    assert len(items) == 3, f"the main menu has {len(items)} items"
    items[2].click()
    return window.find("dialog", "About")


@scenario
def the_main_menu_opens_about(s):
    s.start_daemons()
    about = open_about(s, s.start_store())
    about.find("label", "Store")


@scenario
def every_control_has_a_name(s):
    s.start_daemons()
    window = s.start_store()
    problems = []
    for view in ("Explore", "Library"):
        tab = window.find("page tab", view)
        tab.click()
        s.wait(lambda: tab.selected, f"the {view} view")
        search = window.find("toggle button", "Search")
        search.click()
        s.wait(lambda: window.has("entry"), f"the search bar of the {view} view")
        problems += [f"{p} (the {view} view)" for p in unnamed_controls(window)]
        search.click()
        s.wait(lambda: not window.has("entry"), f"the search bar of the {view} view to close")
    problems += unnamed_controls(open_about(s, window))
    assert not problems, "controls without an accessible name:\n" + "\n".join(problems)
