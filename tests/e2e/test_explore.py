"""Searching and browsing: the explore view, its category pages and the way to an app's page."""

from harness import scenario


def open_cell(s, cell):
    """Clicks the middle of a card, tile or row (flow box children and
    button rows offer no action of their own). The window sits at the
    screen's corner: Xvfb runs no window manager."""
    import pyatspi
    box = cell.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def search(s, window, text, placeholder="Search packages..."):
    s.press("<Control>f")
    entry = window.find("entry", placeholder)
    s.wait(lambda: entry.focused, "the keyboard focus in the search entry")
    s.type(text)
    s.wait(lambda: entry.text == text, "the typed query")
    return entry


@scenario
def a_search_runs_on_enter_and_shows_cards(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")  # the browse view has loaded
    search(s, window, "tide")
    s.stays(lambda: "Search" not in s.members("user"), "no search while typing", 1)
    s.press("Return")
    window.find("table cell", "Tidewater")
    for role in ("system", "user"):
        searches = [c for c in s.calls(role) if c["member"] == "Search"]
        assert [c["args"] for c in searches] == [["tide"]], searches
    s.screenshot("results")


@scenario
def a_query_without_hits_shows_no_matches(s):
    s.start_daemons()
    window = s.start_store()
    search(s, window, "zzqx")
    s.press("Return")
    window.find("label", "No matches")
    window.find("label", "Try a different query.")


@scenario
def an_emptied_entry_returns_to_browsing_without_a_search(s):
    s.start_daemons()
    window = s.start_store()
    entry = search(s, window, "tide")
    s.press("Return")
    window.find("table cell", "Tidewater")
    calls = len(s.calls("user"))
    for _ in "tide":
        s.press("BackSpace")
    s.wait(lambda: entry.text == "", "an empty entry")
    window.find("label", "Browse Categories")
    s.stays(lambda: len(s.calls("user")) == calls, "no new call", 1)


@scenario(timeout=60)
def a_category_tile_opens_its_page_and_back_returns(s):
    s.start_daemons()
    window = s.start_store()
    window.find("label", "Browse Categories")
    s.screenshot("browse")
    open_cell(s, window.find("table cell", "Graphics"))
    window.find("label", "Graphics")  # the page's title
    window.find("table cell", "Inkblot")
    assert ["Graphics"] in [c["args"] for c in s.calls("user") if c["member"] == "SearchByCategory"]
    s.screenshot("category")
    window.find("button", "Back").click()
    window.find("label", "Browse Categories")
    s.wait(lambda: not window.has("table cell", "Inkblot"), "the category page to go")


@scenario(timeout=60)
def main_categories_read_as_names_and_are_asked_for_by_their_ids(s):
    s.start_daemons()
    window = s.start_store()
    from test_app_actions import resize  # that file builds on this one
    window.find("table cell", "Utilities")
    assert not window.has("table cell", "AudioVideo") and not window.has("table cell", "Utility")
    for width in (360, 1100):
        resize(s, window, width)
        window.find("table cell", "Audio & Video")
        s.screenshot(f"category-names-{width}")
    open_cell(s, window.find("table cell", "Audio & Video"))
    window.find("label", "Audio & Video")  # the page's title
    window.find("table cell", "Tidewater")
    asked = [c["args"] for c in s.calls("user") if c["member"] == "SearchByCategory"]
    assert asked == [["AudioVideo"]], asked
    # The app page's pill reads the name too, and asks by the ID again.
    open_cell(s, window.find("table cell", "Tidewater"))
    window.find("button", "Audio & Video").click()
    s.wait(lambda: [c["args"] for c in s.calls("user") if c["member"] == "SearchByCategory"] ==
           [["AudioVideo"], ["AudioVideo"]], "the category asked for by its ID")
    window.find("table cell", "Reelmark")


@scenario(timeout=60)
def a_card_opens_the_app_page(s):
    s.start_daemons()
    window = s.start_store()
    search(s, window, "tidewater")
    s.press("Return")
    open_cell(s, window.find("table cell", "Tidewater"))
    window.find("label", "by Tidewater Audio Guild")
    window.find("label", "flatpak · 4.2.0 · flathub")
    window.find("label", "Downloads/Month")
    window.find("label", "182K")
    window.find("label", "Links")
    s.wait(lambda: any(c["member"] == "GetDetails" for c in s.calls("user") + s.calls("system")),
           "the details to be asked for")
    s.screenshot("detail")


@scenario(timeout=60)
def failing_categories_show_an_error_and_try_again_recovers(s):
    s.start_daemons(system=["--fail=ListCategories:catalogue <b>offline</b>"],
                    user=["--fail=ListCategories:catalogue <b>offline</b>"])
    window = s.start_store()
    window.find("label", "Could not load categories")
    # Daemon text is shown as it is, never as markup.
    window.find("label", "no daemon answered: list categories: catalogue <b>offline</b>")
    s.screenshot("categories-failed")
    for role in ("system", "user"):
        s.stop_daemon(role)
        s.start_daemon(role)
    window.find("button", "Try Again").click()
    window.find("table cell", "Graphics")


@scenario(timeout=60)
def a_summary_reads_as_sent_on_its_card_and_its_page(s):
    s.start_daemons()
    window = s.start_store()
    summary = "Sculpt & model <in three dimensions>"  # plain text that looks like markup
    search(s, window, "clayform")
    s.press("Return")
    card = window.find("table cell", "Clayform")
    card.find("label", summary)
    open_cell(s, card)
    window.find("label", "by Clayform Foundation")
    window.find("label", summary)
    s.screenshot("summary-as-sent")


@scenario(timeout=60)
def the_results_take_the_columns_that_fit_as_the_window_narrows_and_widens(s):
    import pyatspi
    from test_app_actions import resize  # that file builds on this one
    s.start_daemons()
    window = s.start_store()
    search(s, window, "a")
    s.press("Return")
    s.wait(lambda: len(window.find_all("table cell")) >= 6, "a screenful of cards")

    def per_row():
        """The cards side by side in the grid's first row."""
        tops = [c.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS).y
                for c in window.find_all("table cell")]
        return tops.count(min(tops)) if tops else 0

    resize(s, window, 1100)
    s.wait(lambda: per_row() > 1, "cards side by side at 1100 px")
    wide = per_row()
    s.screenshot("results-1100")
    # Narrowed to one column, then widened again: as many side by side as before.
    for width, columns in ((360, 1), (1100, wide), (360, 1), (1100, wide)):
        resize(s, window, width)
        s.wait(lambda: per_row() == columns, f"{columns} cards a row at {width} px")
    s.stays(lambda: per_row() == wide, f"{wide} cards a row at 1100 px", 1)
