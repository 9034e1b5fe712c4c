"""The store in German (LANG=de_DE.UTF-8): every page, dialog and question,
the desktop's notices and the command line's help speak German, and what the
daemons send (names, summaries, versions, error texts) stays as sent. Each
page is also saved at 1100 and 360 pixels, to look at."""

import re

from harness import scenario
import system_view
from system_view import dialog, press_row, row
from test_app_actions import addon_button, resize, scroll_into_sight
from test_desktop import inhibits, notifications
from test_explore import open_cell, search as explore_search
from test_library import HOLLOWTIDE_FAILURE, rows_through, seed
from test_preferences import activate_by_keyboard
from test_start import paint_flatpakref
from test_pseudo_locale import beyond_the_window

GERMAN = "de_DE.UTF-8"
WIDTHS = (1100, 360)


def start(s, seeded=False):
    """Both daemons and the store in German, on its browse view."""
    if seeded:
        seed(s)
    for role in ("system", "user"):
        s.start_daemon(role, speed=0.1)
    window = s.start_store(locale=GERMAN)
    window.find("label", "Kategorien durchstöbern")
    return window


def shots(s, window, name, sight=None):
    """The screen at each width once the page has been laid out for it, with
    nothing reaching past the window, and scrolled to the node sight gives;
    the window is left at the narrow one."""
    for width in WIDTHS:
        resize(s, window, width)
        s.wait(lambda: not beyond_the_window(window), f"{name} to fit {width} pixels")
        if sight:
            scroll_into_sight(s, window, sight())
        s.screenshot(f"{name}-{width}")


def open_tab(s, window, name):
    tab = window.find("page tab", name)
    tab.click()
    s.wait(lambda: tab.selected, f"the {name} view")


def search(s, window, query):
    explore_search(s, window, query, placeholder="Pakete durchsuchen …")
    s.press("Return")


def open_app(s, window, query, name):
    search(s, window, query)
    open_cell(s, window.find("table cell", name))
    window.find("label", name)


def rows_with(window, name, button):
    return [r for r in window.find_all("list item", name) if r.has("button", button)]


@scenario(timeout=90)
def explore_a_category_and_an_app_page_speak_german(s):
    window = start(s)
    for tab in ("Entdecken", "Bibliothek", "System"):
        window.find("page tab", tab)
    window.find("label", "Apps entdecken")
    window.find("button", "Hauptmenü")
    shots(s, window, "explore")
    resize(s, window, 1100)
    open_cell(s, window.find("table cell", "Grafik"))
    window.find("label", "Grafik")  # the page's title
    window.find("table cell", "Inkblot")
    # The daemon is asked by the category's own name.
    assert ["Graphics"] in [c["args"] for c in s.calls("user") if c["member"] == "SearchByCategory"]
    shots(s, window, "category")
    resize(s, window, 1100)
    window.find("button", "Zurück").click()

    open_app(s, window, "tectonica", "Tectonica")
    window.find("label", "von Tectonica")
    for label in ("Lizenz", "Quelle", "Downloads/Monat", "Neuigkeiten"):
        window.find("label", label)
    # Numbers with the German decimal comma; the release's age (which grows
    # with the day the test runs) in German.
    for label in ("80,0 MiB", "3,10 Tsd.", re.compile(r"^vor \d+ (Tagen|Monat|Monaten|Jahr|Jahren)$")):
        window.find("label", label)
    # The catalogue's texts, as the daemon sent them.
    window.find("label", "Explore maps of rocks and faults")
    window.find("toggle button", "Quelle wählen").click()
    window.find("button", "flatpak · earth.tectonica.Tectonica · dieser Benutzer")
    s.screenshot("app-page-install-menu-1100")
    s.press("Escape")
    resize(s, window, 360)
    window.find("toggle button", "Quelle wählen").click()
    window.find("button", "flatpak · earth.tectonica.Tectonica · dieser Benutzer")
    s.screenshot("app-page-install-menu-360")


@scenario(timeout=60)
def search_results_and_no_matches_speak_german(s):
    s.start_daemons()
    # Each from a fresh start, where Ctrl+F opens the bar with the focus in it.
    for query, shown, name in (("tide", ("table cell", "Hollowtide Radio"), "search"),
                               ("zzzz", ("label", "Versuchen Sie eine andere Suchanfrage."), "search-no-matches")):
        window = s.start_store(locale=GERMAN)
        window.find("label", "Kategorien durchstöbern")
        search(s, window, query)
        window.find(*shown)
        shots(s, window, name)
        s.stop("store")


@scenario(timeout=90)
def the_library_counts_in_german_and_keeps_the_daemons_error_text(s):
    window = start(s, seeded=True)
    open_tab(s, window, "Bibliothek")
    window.find("label", "5 installierte Apps")
    window.find("label", "Aktualisierungen · 5")
    row_ = s.wait(lambda: rows_with(window, "Hollowtide Radio", "Aktualisieren"), "the Hollowtide Radio update")[0]
    row_.find("button", "Aktualisieren").click()
    window.find("label", "Aufgaben")
    window.find("button", "Erledigte Aufgaben entfernen")
    window.find("label", "Fehlgeschlagen: " + HOLLOWTIDE_FAILURE)
    shots(s, window, "library")
    resize(s, window, 1100)

    # The installed apps come last, in name order: Tidewater at the list's end.
    rows_through(s, window, lambda row: None)
    installed = s.wait(lambda: rows_with(window, "Tidewater", "Deinstallieren"), "the Tidewater row")[0]
    installed.find("button", "Deinstallieren").click()
    question = window.find("alert", re.compile("^Tidewater deinstallieren\\?$"))
    question.find("button", "Abbrechen")
    shots(s, window, "uninstall-question")
    question.find("button", "Abbrechen").click()


@scenario(timeout=60)
def the_system_page_speaks_german(s):
    s.use_locale(GERMAN)
    window = system_view.start(s, fixture="staged-other-channel.json")
    open_tab(s, window, "System")
    window.find("label", "Veröffentlichungskanal")
    window.find("label", "Systemstände")
    # The daemon's version as sent, the image's day in German order.
    assert row(window, "Aktuell") == ["Aktuell", "42.20261201.0 · 1. Dez 2026", "Läuft"], row(window, "Aktuell")
    assert row(window, "Beta")[1] == "Vorbereitet – zum Anwenden neu starten.", row(window, "Beta")
    assert row(window, "Ausstehend")[-1] == "Neustart nötig", row(window, "Ausstehend")
    window.find("label", "Aktualisierung vorbereitet. Zum Anwenden neu starten.")
    shots(s, window, "system")
    resize(s, window, 1100)
    press_row(s, window.find("list item", "Beta"))
    picker = dialog(window, "Kanal wechseln")
    picker.find("label", "Beim Wechsel wird das neue Abbild heruntergeladen und nach einem Neustart angewendet.")
    shots(s, window, "channel-picker")
    picker.find("button", "Abbrechen").click()
    s.wait(lambda: not window.has("alert", "Kanal wechseln"), "the picker to close")
    resize(s, window, 1100)
    window.find("button", "Neu starten …").click()
    question = dialog(window, "Jetzt neu starten?")
    shots(s, window, "restart-question")
    question.find("button", "Abbrechen").click()
    assert not system_view.calls_of(s, "Reboot")


@scenario(timeout=90)
def the_preferences_and_the_clean_up_question_speak_german(s):
    window = start(s)
    s.press("<Control>comma")
    prefs = window.find("dialog", "Einstellungen")
    prefs.find("list item", "Flatpak")  # the priority, drawn last
    for label in ("Aktualisierungen", "Vorrang der Quellen", "Speicher"):
        prefs.find("label", label)
    shots(s, window, "preferences")
    resize(s, window, 1100)
    prefs.find("page tab", "Quellen").click()
    prefs.find("label", "Paketquellen dieses Systems. Öffnen Sie eine, um ihre Einstellungen und Repositorys zu "
                        "verwalten.")
    shots(s, window, "preferences-sources")
    resize(s, window, 1100)
    activate_by_keyboard(s, prefs.find("list", "Nix").find("list item", "Benutzer"))
    prefs.find("label", "Repositorys")
    prefs.find("label", "Unfreie Pakete erlauben")
    s.wait(lambda: not prefs.has("label", re.compile("werden abgerufen")), "the repositories")
    shots(s, window, "preferences-backend")
    resize(s, window, 1100)
    prefs.find("button", "Zurück").click()
    prefs.find("page tab", "Allgemein").click()
    activate_by_keyboard(s, prefs.find("list item", "Speicherplatz freigeben"))
    question = window.find("alert", "Speicherplatz freigeben?")
    question.find("button", "Aufräumen")
    # The kept history's choice, under its row's title where it has room.
    question.find("combo box", "Alte Versionen entfernen").find("label", re.compile("^Älter als "))
    shots(s, window, "clean-up-question")
    question.find("button", "Abbrechen").click()
    assert "Clean" not in s.members("user") + s.members("system")


@scenario(timeout=60)
def the_licence_and_flatpakref_questions_speak_german(s):
    window = start(s)
    open_app(s, window, "quillwave", "Quillwave Studio")
    window.find("button", "Installieren").click()
    question = window.find("alert", "Paketlizenz annehmen?")
    question.find("button", "Annehmen und wiederholen")
    shots(s, window, "licence-question")
    question.find("button", "Abbrechen").click()
    s.wait(lambda: not window.has("alert", "Paketlizenz annehmen?"), "the question to close")

    s.run_store(str(paint_flatpakref(s)))
    question = window.find("alert", "Paint installieren?")
    # The app's ID, remote and server as the file gives them.
    question.find("label", "Anwendungskennung: org.example.Paint\nRepository: example\nQuelle: dl.example")
    for button in ("Nur für mich", "Systemweit"):
        question.find("button", button)
    shots(s, window, "flatpakref-question")
    question.find("button", "Abbrechen").click()
    s.wait(lambda: not window.has("alert", "Paint installieren?"), "the question to close")


@scenario(timeout=90)
def the_add_ons_speak_german_on_the_page_and_in_their_dialog(s):
    window = start(s)
    open_app(s, window, "pinegrain", "Pinegrain")
    window.find("label", "Erweiterungen")
    shots(s, window, "app-page-addons", lambda: addon_button(window, "Raw Developer", "Installieren"))
    resize(s, window, 1100)
    window.find("button", "Zurück").click()
    window.find("button", "Erweiterungen verwalten (3)").click()
    addons = window.find("dialog", "Erweiterungen für Pinegrain")
    addon_button(addons, "Raw Developer", "Installieren")
    shots(s, window, "addons-dialog")


@scenario(timeout=60)
def the_shortcuts_window_and_the_main_menu_speak_german(s):
    window = start(s)
    s.press("<Control><Shift>slash")
    shortcuts = window.find("dialog", "Tastenkürzel")
    rows = s.wait(lambda: [r.name for r in shortcuts.find_all("list item")], "the shortcut rows")
    for title in ("Suchen", "Neu laden", "Zurück", "Einstellungen anzeigen", "Tastenkürzel", "Fenster schließen",
                  "Beenden"):
        assert any(r.startswith(title) for r in rows), f"no row for {title!r} in {rows}"
    shortcuts.find("label", "In der Ansicht »Entdecken« einfach lostippen")
    shots(s, window, "shortcuts")
    s.press("Escape")
    s.wait(lambda: not window.has("dialog", "Tastenkürzel"), "the shortcuts window to close")
    # A popover closes as its window changes size: opened anew at each width.
    for width in WIDTHS:
        resize(s, window, width)
        window.find("toggle button", "Hauptmenü").click()
        menu = window.find("menu", "Hauptmenü")
        s.wait(lambda: len(menu.find_all("menu item")) == 3, "the main menu's items")
        s.wait(lambda: not beyond_the_window(window), f"the main menu to fit {width} pixels")
        s.screenshot(f"main-menu-{width}")
        s.press("Escape")
        s.wait(lambda: not window.has("menu", "Hauptmenü"), "the main menu to close")


@scenario(timeout=60)
def an_unwatched_install_is_told_and_held_in_german(s):
    s.start_desktop_services()
    s.start_daemon("system")
    s.start_daemon("user", speed=3)
    window = s.start_store(locale=GERMAN)
    window.find("label", "Kategorien durchstöbern")
    open_app(s, window, "cinderreel", "Cinderreel")
    window.find("toggle button", "Quelle wählen").click()
    window.find("button", re.compile("^flatpak · .*dieser Benutzer$")).click()
    window.find("button", re.compile(r"^Wird installiert … \d+ %$"))
    s.wait(lambda: inhibits(s), "suspend held off")
    assert [reason for _, _, reason, _ in inhibits(s)] == ["Software wird installiert"], inhibits(s)
    window.find("button", "Zurück").click()
    s.unfocus()
    s.wait(lambda: notifications(s), "a notification", timeout=20)
    [[_, _, notification]] = notifications(s)
    assert notification["title"] == "Cinderreel ist installiert", notification


@scenario
def the_command_lines_help_speaks_german(s):
    s.use_locale(GERMAN)
    status, out, _ = s.run_store_output("--help")
    assert status == 0, out
    for text in ("Die Version anzeigen und beenden", "[DATEI.flatpakref | flatpak+https://ADRESSE]"):
        assert text in out, out
