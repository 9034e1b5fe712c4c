"""The library: installed apps (their add-ons and their pages), pending updates
and tasks."""

import re
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import pyatspi

from harness import Failure, scenario
from test_app_actions import addon_button, calls_of, tidewater_marks_its_installed_release
from test_explore import open_cell

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures" / "library"
LONG_LIBRARY = Path(__file__).resolve().parents[2] / "bench" / "library_state.py"
HOLLOWTIDE_FAILURE = "download interrupted: the mirror sent a damaged archive"


def seed(s):
    """Both daemons start from the fixture's installed packages (see its README)."""
    for role in ("system", "user"):
        folder = s.folder / f"state-{role}"
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(FIXTURES / f"{role}-installed.json", folder / "installed.json")


def start(s, seeded=False):
    """Both daemons, with steps short but not instant: an operation's signals
    then come after the call that started it has been answered."""
    if seeded:
        seed(s)
    for role in ("system", "user"):
        s.start_daemon(role, speed=0.1)
    return open_library(s, s.start_store())


def open_library(s, window):
    tab = window.find("page tab", "Library")
    if not tab.selected:
        tab.click()
    s.wait(lambda: tab.selected, "the library view")
    return window


def rows(window, name=None):
    """The list rows on screen, each once: the accessibility tree may reach
    one node along two paths."""
    found, seen = [], set()
    for row in window.find_all("list item", name):
        if id(row.accessible) not in seen:
            seen.add(id(row.accessible))
            found.append(row)
    return found


def the_list(window):
    """The library's list: updates, tasks and installed apps, one scrolled column."""
    return window.find("list")


def rows_through(s, window, keep):
    """What keep gives for each row of the whole list (None: left out), from
    its top to its end, scrolled through as a person would: the list has
    nodes only for the rows near what is in sight. Rows are told apart by
    their texts."""
    within, seen = the_list(window), {}

    def turn(down):
        """One turn of the wheel; False once the list no longer moves."""
        shown = tuple(row.name for row in rows(within))
        s.turn_wheel(within, down=down)
        try:
            s.wait(lambda: tuple(row.name for row in rows(within)) != shown, "the list to move", timeout=1)
            return True
        except Failure:
            return False

    while turn(down=False):
        pass
    while True:
        for row in rows(within):
            value = keep(row)
            if value is not None:
                seen.setdefault(tuple(label.text for label in row.find_all("label")), value)
        if not turn(down=True):
            return list(seen.values())


def installed_rows(window):
    return [row for row in rows(window) if row.has("button", "Uninstall")]


def update_rows(window, name=None):
    return [row for row in rows(window, name) if row.has("button", "Update")]


def task_status(window, title):
    """The status text of the task row with that title."""
    row = window.find("list item", title)
    labels = [label.text for label in row.find_all("label")]
    return labels[1] if len(labels) > 1 else ""


def wait_task(s, window, title, status):
    s.wait(lambda: task_status(window, title) == status, f"the task {title!r} to read {status!r}")


def update_all_button(window):
    return window.find("button", re.compile("^(Update All|Updating...)$"))


@scenario
def the_headings_count_installed_apps_and_updates(s):
    window = start(s)
    window.find("label", "Pending Updates · 8")
    s.screenshot("library")
    kinds = rows_through(s, window, lambda row: "installed" if row.has("button", "Uninstall") else
                         "update" if row.has("button", "Update") else None)
    assert kinds.count("installed") == 19 and kinds.count("update") == 8, kinds


@scenario
def the_same_package_in_two_scopes_has_two_rows_that_update_apart(s):
    window = start(s, seeded=True)
    window.find("label", "5 Installed Apps")
    window.find("label", "Pending Updates · 5")
    tidewater = s.wait(lambda: update_rows(window, "Tidewater"), "the Tidewater update rows")
    assert len(tidewater) == 2, f"{len(tidewater)} Tidewater update rows"
    user_row = next(row for row in tidewater if row.has("label", re.compile("this user")))
    user_row.find("button", "Update").click()
    wait_task(s, window, "Updating org.tidewater.Tidewater · flatpak", "Done")
    window.find("label", "Pending Updates · 4")
    rows = update_rows(window, "Tidewater")
    assert len(rows) == 1 and rows[0].has("label", re.compile("all users")), "the system scope's row stays"
    assert "sensitive" in rows[0].find("button", "Update").states, "the other row's button is untouched"


@scenario
def typing_a_filter_narrows_installed_and_update_rows_and_hides_tasks(s):
    window = start(s)
    window.find("label", "Pending Updates · 8")
    s.wait(lambda: update_rows(window, "Starlit Solitaire"), "the Starlit Solitaire update")[0].find(
        "button", "Update").click()
    window.find("label", "Tasks")
    s.press("<Control>f")
    window.find("entry", "Search your library...")
    s.type("tide")
    window.find("label", "1 of 19 Installed Apps")
    window.find("label", "Pending Updates · 1 of 7")
    assert [row.name for row in installed_rows(window)] == ["Tidewater"], installed_rows(window)
    assert [row.name for row in update_rows(window)] == ["Tidewater"], update_rows(window)
    assert not window.has("label", "Tasks"), "the tasks are hidden while filtering"
    s.press("<Control>a")
    s.press("BackSpace")
    window.find("label", "Tasks")
    s.scroll_to(the_list(window), "label", "19 Installed Apps")


@scenario
def sorting_by_size_puts_the_largest_first(s):
    window = start(s)
    window.find("label", "19 Installed Apps")
    by_name = [row.name for row in installed_rows(window)]
    assert by_name == sorted(by_name, key=str.lower), by_name
    window.find("toggle button", "Sort").click()
    # GTK gives a radio button no action: the keyboard picks it, from "Name" where the focus starts.
    name = window.find("radio button", "Name")
    s.wait(lambda: name.focused, "the focus on Name")
    s.press("Down")
    size = window.find("radio button", "Size")
    s.wait(lambda: size.focused, "the focus on Size")
    s.press("space")
    # Driftwood Browser, at 250 MiB installed, is the largest of the demo's installed apps.
    s.wait(lambda: installed_rows(window)[0].name == "Driftwood Browser",
           "Driftwood Browser first", timeout=10)
    s.wait(lambda: [row.name for row in installed_rows(window)] != by_name, "a new order")


@scenario
def uninstalling_removes_the_row_and_lists_the_task(s):
    window = start(s)
    window.find("label", "Pending Updates · 8")
    row = s.scroll_to(the_list(window), "list item", "Shelfmark")
    row.find("button", "Uninstall").click()
    dialog = window.find("alert", "Uninstall Shelfmark?")
    dialog.find("button", "Uninstall").click()
    s.scroll_to(the_list(window), "label", "18 Installed Apps")
    s.scroll_to(the_list(window), "list item", "Removing io.shelfmark.Shelfmark · flatpak")
    wait_task(s, window, "Removing io.shelfmark.Shelfmark · flatpak", "Done")
    s.wait(lambda: not [r for r in installed_rows(window) if r.name == "Shelfmark"], "the Shelfmark row to go")


@scenario
def updating_one_app_removes_its_row(s):
    window = start(s)
    window.find("label", "Pending Updates · 8")
    row = s.wait(lambda: update_rows(window, "Starlit Solitaire"), "the Starlit Solitaire update")[0]
    row.find("button", "Update").click()
    wait_task(s, window, "Updating games.pebblehouse.StarlitSolitaire · flatpak", "Done")
    window.find("label", "Pending Updates · 7")
    s.wait(lambda: not update_rows(window, "Starlit Solitaire"), "the updated row to go")
    # The installed row shows the new version.
    s.scroll_to(the_list(window), "list item", "Starlit Solitaire").find("label", re.compile(r"^1\.9\.0"))


@scenario
def updating_all_clears_every_update(s):
    window = start(s)
    window.find("label", "Pending Updates · 8")
    update_all_button(window).click()
    s.wait(lambda: not update_rows(window), "every update row to go")
    s.wait(lambda: not window.has("label", re.compile("^Pending Updates")), "the updates section to go")
    s.wait(lambda: len(rows(window, "Updating all apps")) == 2, "a task per scope")
    for row in rows(window, "Updating all apps"):
        s.wait(lambda: row.find_all("label")[1].text == "Done", "each update-all to be done")


@scenario
def an_update_all_that_fails_half_way_keeps_what_was_not_updated(s):
    window = start(s, seeded=True)
    window.find("label", "Pending Updates · 5")
    update_all_button(window).click()
    s.wait(lambda: any(re.match("^Failed: could not update Hollowtide Radio", row.find_all("label")[1].text)
                       for row in rows(window, "Updating all apps")), "the failed update-all")
    # Updated packages are gone; the one that failed stays, and can be tried again.
    s.wait(lambda: [row.name for row in update_rows(window)] == ["Hollowtide Radio"], "only Hollowtide left")
    window.find("label", "Pending Updates · 1")
    button = window.find("button", "Update All")
    s.wait(lambda: "sensitive" in button.states, "Update All to be sensitive again")


@scenario
def a_failing_update_shows_its_error_and_can_be_tried_again(s):
    window = start(s, seeded=True)
    row = s.wait(lambda: update_rows(window, "Hollowtide Radio"), "the Hollowtide Radio update")[0]
    row.find("button", "Update").click()
    wait_task(s, window, "Updating hollowtide-radio · snap", "Failed: " + HOLLOWTIDE_FAILURE)
    button = update_rows(window, "Hollowtide Radio")[0].find("button", "Update")
    s.wait(lambda: "sensitive" in button.states, "the Update button to come back")
    window.find("label", "Pending Updates · 5")


@scenario(timeout=45)
def clearing_tasks_keeps_running_ones(s):
    seed(s)
    # The system daemon's operations take minutes; the user daemon's end at once.
    s.start_daemon("system", speed=200)
    s.start_daemon("user", speed=0.1)
    window = open_library(s, s.start_store())
    s.wait(lambda: update_rows(window, "Starlit Solitaire"), "the Starlit Solitaire update")[0].find(
        "button", "Update").click()
    wait_task(s, window, "Updating games.pebblehouse.StarlitSolitaire · flatpak", "Done")
    inkwell = s.wait(lambda: update_rows(window, "Inkwell"), "the Inkwell update")[0]
    inkwell.find("button", "Update").click()
    window.find("list item", "Updating inkwell · apt")
    window.find("button", "Clear Finished Tasks").click()
    s.wait(lambda: not window.has("list item", "Updating games.pebblehouse.StarlitSolitaire · flatpak"),
           "the finished task to go")
    assert window.has("list item", "Updating inkwell · apt"), "the running task stays"
    s.screenshot("running-task")


@scenario(timeout=60)
def opening_an_installed_app_shows_its_page_and_back_returns(s):
    window = start(s)
    window.find("label", "19 Installed Apps")
    # Filtered down to one row, which is then on screen below the other sections.
    s.press("<Control>f")
    window.find("entry", "Search your library...")
    s.type("shelf")
    window.find("label", "1 of 19 Installed Apps")
    row = s.wait(lambda: installed_rows(window), "the Shelfmark row")[0]
    assert row.name == "Shelfmark", row
    open_cell(s, row)
    window.find("label", "Read e-books and keep your library tidy")
    window.find("label", "Shelfmark")
    s.wait(lambda: any(c["member"] == "GetDetails" and c["args"] == ["io.shelfmark.Shelfmark", "flatpak"]
                       for c in s.calls("user")), "the details asked of the user daemon")
    s.screenshot("app-page")
    window.find("button", "Back").click()
    window.find("label", "1 of 19 Installed Apps")
    s.wait(lambda: not window.has("label", "Read e-books and keep your library tidy"), "the app page to go")
    assert [r.name for r in installed_rows(window)] == ["Shelfmark"], installed_rows(window)


def open_row(s, window, text, name):
    """Filters the installed list down to the row of name and gives that row."""
    s.press("<Control>f")
    window.find("entry", "Search your library...")
    s.type(text)
    return s.wait(lambda: [r for r in installed_rows(window) if r.name == name], f"the {name} row")[0]


@scenario(timeout=60)
def an_installed_apps_add_ons_open_in_its_scope(s):
    window = start(s)
    window.find("label", "19 Installed Apps")
    # Tidewater is installed for all users.
    open_row(s, window, "tide", "Tidewater").find("button", "Manage Add-Ons (2)").click()
    dialog = window.find("dialog", "Add-Ons for Tidewater")
    addon_button(dialog, "Extra Codecs", "Install").click()
    addon_button(dialog, "Extra Codecs", "Remove", timeout=20)
    assert calls_of(s, "ListAddons") == {"system": [["org.tidewater.Tidewater", "flatpak"]], "user": []}, s.calls("user")
    adds = calls_of(s, "Install")
    assert adds == {"system": [["org.tidewater.Tidewater.Codecs.Extra", "flatpak"]], "user": []}, adds


@scenario(timeout=60)
def an_installed_apps_page_marks_the_release_it_has(s):
    window = start(s)
    window.find("label", "19 Installed Apps")
    # 4.1.0 installed, 4.2.0 offered.
    open_cell(s, open_row(s, window, "tide", "Tidewater"))
    tidewater_marks_its_installed_release(s, window)
    s.screenshot("releases")


@scenario(timeout=60)
def the_library_fits_a_wide_and_a_narrow_window(s):
    from test_app_actions import resize
    from test_pseudo_locale import beyond_the_window
    window = start(s, seeded=True)
    window.find("label", "Pending Updates · 5")
    row = s.wait(lambda: update_rows(window, "Hollowtide Radio"), "the Hollowtide Radio update")[0]
    row.find("button", "Update").click()
    wait_task(s, window, "Updating hollowtide-radio · snap", "Failed: " + HOLLOWTIDE_FAILURE)
    # The resize waits until the window is as wide as asked, which a list
    # asking for more room prevents; every row, scrolled to, stays inside it.
    for width in (1100, 360):
        resize(s, window, width)
        window.find("label", "5 Installed Apps")
        s.screenshot(f"library-{width}")
        past = rows_through(s, window, lambda row: beyond_the_window(window) or None)
        s.screenshot(f"library-{width}-end")
        assert not past, past


@scenario(timeout=120)
def a_long_used_library_counts_everything_and_finds_one_app(s):
    # 2,000 installed apps, 300 of them behind, over both daemons.
    made = s.folder / "long-library"
    subprocess.run([sys.executable, str(LONG_LIBRARY), str(made), "--apps", "2000", "--updates", "300"],
                   check=True, stdout=subprocess.DEVNULL)
    for role in ("system", "user"):
        shutil.copytree(made / f"state-{role}", s.folder / f"state-{role}", dirs_exist_ok=True)
        s.start_daemon(role, f"--catalogue={made / 'catalogue.json'}")
    window = open_library(s, s.start_store())
    window.find("label", "Pending Updates · 300", timeout=30)
    s.screenshot("long-library")
    # Only the rows near what is in sight are made.
    assert len(rows(the_list(window))) < 300, len(rows(the_list(window)))
    s.press("<Control>f")
    window.find("entry", "Search your library...")
    s.type("0042")
    window.find("label", "1 of 2000 Installed Apps")
    window.find("label", "Pending Updates · 1 of 300")
    row = s.wait(lambda: [r for r in installed_rows(window) if r.name.endswith("0042")], "the app 0042")[0]
    s.screenshot("long-library-filtered")
    open_cell(s, row)
    s.wait(lambda: any(c["member"] == "GetDetails" and c["args"][0] == "org.bench.App0042"
                       for role in ("system", "user") for c in s.calls(role)), "the app's details asked for")


def top_of(node):
    return node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS).y


def update_in_the_middle(within):
    """The update row nearest the middle of the list in sight, if any."""
    box = within.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    middle = box.y + box.height // 2
    found = update_rows(within)
    return min(found, key=lambda row: abs(top_of(row) - middle)) if found else None


def updates_being_read_stay_in_place_while_the_installed_apps_come_from(s, late):
    """A first load of a long-used machine, where the daemon of role late
    gives its installed apps two seconds after the updates came. The update
    rows take their icons from the installed apps, and the library shows each
    daemon's apps as they come: late the system daemon, most of the rows in
    sight change after the person scrolled to them; late the user's, the
    system-wide apps came first and the rest change a few rows."""
    generated = ["--generate=10000", "--long-used"]
    slow = [*generated, "--delay=ListInstalled:2000"]
    s.start_daemons(system=slow if late == "system" else generated, user=slow if late == "user" else generated)
    window = open_library(s, s.start_store())
    window.find("label", re.compile(r"^Pending Updates · \d+$"), timeout=30)
    within = the_list(window)
    first = update_rows(within)[0].name
    for _ in range(6):
        s.turn_wheel(within, down=True)
    s.wait(lambda: not update_rows(within, first), "the list scrolled down into the updates")
    reading = s.wait(lambda: update_in_the_middle(within), "an update row in the middle of the list")
    name, at = reading.name, top_of(reading)

    def where():
        found = update_rows(within, name)
        return top_of(found[0]) if found else None

    def answered():
        return any(call["member"] == "ListInstalled" for call in s.calls(late))

    assert not answered(), "the installed apps came before the updates were read"
    s.wait(lambda: where() != at or answered(), "the installed apps answered")
    s.stays(lambda: where() == at, f"the update {name!r} being read stays where it is", 2)
    # And the installed apps came in, below the updates.
    s.press("<Control>f")
    window.find("entry", "Search your library...")
    s.type(name)
    window.find("label", re.compile(r"^\d+ of \d+ Installed Apps$"))


@scenario(timeout=120)
def updates_being_read_stay_in_place_when_the_system_wide_apps_answer_late(s):
    updates_being_read_stay_in_place_while_the_installed_apps_come_from(s, late="system")


@scenario(timeout=120)
def updates_being_read_stay_in_place_when_the_users_apps_answer_late(s):
    updates_being_read_stay_in_place_while_the_installed_apps_come_from(s, late="user")


def update_checks(s):
    return [role for role in ("system", "user") for call in s.calls(role) if call["member"] == "CheckUpdates"]


@scenario
def updates_a_daemon_announces_are_asked_for_again_once_the_library_has_loaded(s):
    for role in ("system", "user"):
        s.start_daemon(role, speed=0.1)
    window = s.start_store()
    window.find("table cell", "Graphics")
    # Before the library was ever shown, it loads afresh when opened anyway.
    s.signal_daemon("user", signal.SIGUSR1)
    s.stays(lambda: not update_checks(s), "no updates asked for while the library was never shown", 1)
    open_library(s, window)
    window.find("label", "Pending Updates · 8")
    assert sorted(update_checks(s)) == ["system", "user"], update_checks(s)
    s.signal_daemon("user", signal.SIGUSR1)
    s.wait(lambda: len(update_checks(s)) == 4, "both daemons asked for their updates again")
    window.find("label", "Pending Updates · 8")
