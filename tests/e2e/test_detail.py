"""An app's page: its header, statistics, links, pills, description (whose links
open in the browser) and releases, on a catalogue written for each scenario so
that release dates are relative to now."""

import json
import re
from datetime import datetime, timedelta, timezone
from pathlib import Path

from harness import scenario
from test_explore import open_cell, search

DEMO = Path(__file__).resolve().parents[2] / "data" / "demo" / "catalogue.json"
# 600 bytes of notes end inside "é"; the rest of the notes is cut away.
LONG_NOTES = "<p>" + "a" * 599 + "é and more &amp; more</p>"
# An address over three lines, to click in the middle of.
GUIDES = "https://lumenpress.example/guides/" + "/".join(f"chapter-{n}" for n in range(1, 25))


def ago(**delta):
    return datetime.now(timezone.utc) - timedelta(**delta)


def app(key, name, offer, **fields):
    return {"key": key, "app_id": f"org.fixture.{name.replace(' ', '')}", "name": name,
            "icon_name": "application-x-executable", "offers": [offer], **fields}


def catalogue(folder):
    """The demo catalogue's settings with apps that show every case of the page."""
    document = json.loads(DEMO.read_text())
    offset = timezone(timedelta(hours=2))
    document["apps"] = [
        app("lumenpress", "Lumenpress",
            {"backend": "flatpak", "id": "org.fixture.Lumenpress", "remote": "flathub", "version": "2.0.1",
             "size": 5000000},
            summary="Lay out pamphlets and zines",
            license="MIT",
            homepage="https://lumenpress.example/",
            recent_downloads=2400000,
            appstream={
                "developer": "Lumen Press Collective",
                "verified": True,
                "verified_by": "Lumen Press Collective",
                "categories": ["Office", "Typesetting"],
                "paragraphs": [
                    "Lumenpress sets **type for print** and screen (manual at https://lumenpress.example/manual).",
                    "**Bold https://not.a.link/ here** and https://lumenpress.example/help, then "
                    "https://lumenpress.example/forum for questions.",
                    f"Every guide: {GUIDES}",
                ],
                "releases": [
                    {"version": "2.0.1", "date": ago(days=3).astimezone(offset).isoformat(timespec="seconds"),
                     "notes": "<p>Faster &amp; smaller</p><ul><li>One</li><li>Two</li></ul>"},
                    {"version": "2.0.0", "date": ago(days=70).strftime("%Y-%m-%d %H:%M:%S"), "notes": LONG_NOTES},
                    {"version": "1.9.0", "date": str(int(ago(days=800).timestamp())), "notes": ""},
                    {"version": "1.8.0", "date": "", "notes": "<p>No date</p>"},
                    {"version": "1.7.0", "date": "sometime in spring", "notes": "<p>Bad date</p>"},
                ],
                "help_url": "https://lumenpress.example/help",
            }),
        app("barefile", "Barefile",
            {"backend": "apt", "id": "barefile", "remote": "trixie-main", "version": "1.0", "installed_size": 0,
             "size": 0},
            summary="A package without catalogue metadata",
            description="Lists files. See https://barefile.example/.",
            homepage="https://barefile.example/",
            recent_downloads=999999,
            without_appstream=True),
        app("quietmark", "Quietmark",
            {"backend": "flatpak", "id": "org.fixture.Quietmark", "remote": "extras", "version": "0.3"},
            summary="Verified, with no developer named",
            recent_downloads=999500,
            appstream={"verified": True, "categories": ["Office"]}),
    ]
    path = folder / "catalogue.json"
    path.write_text(json.dumps(document))
    return f"--catalogue={path}"


def open_app(s, name, *options):
    fixture = catalogue(s.folder)
    s.start_daemons(system=[fixture, *options], user=[fixture, *options])
    window = s.start_store()
    search(s, window, name.lower())
    s.press("Return")
    open_cell(s, window.find("table cell", name))
    window.find("label", name)
    return window


@scenario(timeout=60)
def the_page_shows_header_statistics_links_and_pills(s):
    window = open_app(s, "Lumenpress")
    window.find("label", "by Lumen Press Collective")
    window.find("button", "Verified")
    window.find("label", "flatpak · 2.0.1 · flathub")
    for value, caption in [("4.8 MiB", "Size"), ("MIT", "License"), ("flathub", "Source"),
                           ("2.40M", "Downloads/Month")]:
        window.find("label", value)
        window.find("label", caption)
    window.find("label", "Lay out pamphlets and zines")
    window.find("label", "What's New")
    window.find("label", "3 days ago")
    window.find("label", "Faster & smaller\n• One\n• Two")
    for title in ("Flathub Page", "Project Website", "Help"):
        window.find("label", title)
    window.find("label", "lumenpress.example/")
    window.find("button", "Office")
    window.find("button", "Typesetting")
    # Both daemons offer the app; the merged hit names one of them as its source's scope.
    s.wait(lambda: any(c["member"] == "GetDetails" and c["args"] == ["org.fixture.Lumenpress", "flatpak"]
                       for c in s.calls("user") + s.calls("system")), "the details to be asked for")
    s.screenshot("detail")


@scenario(timeout=60)
def version_history_opens_the_releases_page(s):
    window = open_app(s, "Lumenpress")
    # Once the details have redrawn the page, its lower part is drawn where it is found.
    s.wait(lambda: any(c["member"] == "GetDetails" for c in s.calls("user") + s.calls("system")), "the details")
    window.find("label", "What's New")
    open_cell(s, window.find("button", "Version History"))
    window.find("label", "Lumenpress Releases")
    for version in ("2.0.1", "2.0.0", "1.9.0", "1.8.0", "1.7.0"):
        window.find("label", version)
    window.find("label", "2 months ago")  # 70 days, space-separated
    window.find("label", "2 years ago")   # 800 days, Unix time
    notes = window.find("label", re.compile("^a{599}…$"))  # cut before the "é" that straddles 600 bytes
    assert notes.name.endswith("…"), notes.name
    s.screenshot("releases")


def web_browser(s):
    """The store's web browser for this scenario: a program that only notes
    each address it is given. Gives the note's path."""
    note = s.folder / "opened-addresses"
    program = s.folder / "note-address"
    program.write_text(f"#!/bin/sh\necho \"$1\" >> '{note}'\n")
    program.chmod(0o755)
    entries = s.folder / "data" / "applications"
    entries.mkdir(parents=True, exist_ok=True)
    (entries / "note-address.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Note address\n"
        f"Exec={program} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    config = s.folder / "config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "mimeapps.list").write_text("[Default Applications]\n"
                                          "x-scheme-handler/http=note-address.desktop\n"
                                          "x-scheme-handler/https=note-address.desktop\n")
    return note


def click_text(s, node, text):
    """Clicks the middle of the first character of text in node's text."""
    import pyatspi
    offset = node.text.index(text)
    x, y, width, height = node.accessible.queryText().getCharacterExtents(offset, pyatspi.WINDOW_COORDS)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "b1c")


@scenario(timeout=60)
def a_link_in_the_description_opens_in_the_browser(s):
    note = web_browser(s)
    window = open_app(s, "Lumenpress")
    description = s.wait(lambda: [n for n in window.find_all("text") if GUIDES in n.text], "the description")[0]
    # Within the address's second line: the click lands on it even a few
    # pixels off, as the reported positions are on this screen.
    click_text(s, description, "chapter-10")
    s.wait(note.exists, "an address opened")
    assert note.read_text().splitlines() == [GUIDES], note.read_text()
    # A click beside the links opens nothing.
    click_text(s, description, "Every guide")
    s.stays(lambda: len(note.read_text().splitlines()) == 1, "nothing more opened", 1)


@scenario(timeout=60)
def copy_link_tells_the_link_was_copied(s):
    window = open_app(s, "Lumenpress")
    window.find_all("button", "Copy Link")[0].click()
    window.find("label", "Link copied")


@scenario(timeout=60)
def a_package_without_catalogue_metadata_shows_what_it_has(s):
    window = open_app(s, "Barefile")
    window.find("label", "apt · 1.0")
    window.find("label", "1.00M")  # 999,999 downloads
    window.find("label", "apt")    # the source tile shows the backend
    window.find("label", "Project Website")
    s.stays(lambda: not window.has("label", re.compile("^by ")) and not window.has("button", "Support")
            and not window.has("label", "What's New") and not window.has("button", "Office"),
            "no developer, support, releases or pills", 1)


@scenario(timeout=60)
def a_verified_app_without_a_developer_shows_no_badge(s):
    window = open_app(s, "Quietmark")
    window.find("label", "1.00M")  # 999,500 downloads carry over
    window.find("button", "Office")
    s.stays(lambda: not window.has("button", "Verified"), "no badge", 1)


@scenario(timeout=60)
def failing_details_show_a_toast_and_keep_the_page(s):
    window = open_app(s, "Lumenpress", "--fail=GetDetails:details <i>gone</i>")
    window.find("label", re.compile("details <i>gone</i>"))
    window.find("label", "by Lumen Press Collective")
    window.find("label", "flatpak · 2.0.1 · flathub")


@scenario(timeout=60)
def a_category_pill_opens_the_category_page_and_back_again(s):
    window = open_app(s, "Quietmark")
    window.find("button", "Office").click()
    window.find("table cell", "Lumenpress")
    # Category → card → pill → category returns to the category page that is open.
    open_cell(s, window.find("table cell", "Quietmark"))
    window.find("label", "Verified, with no developer named")
    window.find("button", "Office").click()
    window.find("table cell", "Lumenpress")
    # Only the app page is left below it, then the search results.
    window.find("button", "Back").click()
    window.find("label", "Verified, with no developer named")
    s.wait(lambda: not window.has("table cell", "Lumenpress"), "the category page to go")
    window.find("button", "Back").click()
    window.find("entry", "Search packages...")
    window.find("table cell", "Quietmark")
