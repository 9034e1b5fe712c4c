"""Every page in a pseudo-locale (po/pseudo_locale.py: each message accented,
longer and in brackets), wide and narrow, and once right to left: no text of
the store's own left in plain English, no page wider than the window, and
right to left mirrored with nothing overlapping.

What may stay as it is, the outside text: what the daemons report (the
catalogue's names and summaries, versions, backends, images, and what the
reference daemon writes itself, such as its progress steps), numbers and
sizes, the toolkit's own words (GTK's and libadwaita's, which their own
catalogues translate) and the backends' product names. A message of the
store's shows in brackets, with outside text filling its placeholders;
whatever is left of a name or text once the bracketed parts are taken out
must be outside text."""

import json
import re
import subprocess
import sys
from gettext import translation
from pathlib import Path

import pyatspi

from harness import scenario
from test_app_actions import resize
from test_explore import open_cell
from test_library import seed
from test_preferences import activate_by_keyboard

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "po"))
import pseudo_locale  # noqa: E402

WIDE, NARROW = 1100, 360
# The install menu's first item, flatpak for this user alone, in either direction.
FIRST_SOURCE = re.compile(r"^\W*\[flatpak · \W*\[ťĥíš úšéŕ[^\[]*$")
TOOLKIT_DOMAINS = ("gtk40", "libadwaita", "glib20")
# The toolkit's own words on these pages, which its catalogues translate:
# GTK's window controls, libadwaita's back button and a toast's dismiss
# button. Listed one by one, so that a text of the store's that happens to be
# a word of the toolkit's too is still looked at.
TOOLKIT_TEXTS = {"Back", "Close", "Minimize", "Maximize", "Close the window", "Minimize the window",
                 "Maximize the window", "Dismiss"}


def strings_in(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings_in(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings_in(item)


def outside_text():
    """Everything the reference daemons can report on these pages, the
    backends' product names and the toolkit's words."""
    found = set(strings_in(json.loads((ROOT / "data" / "demo" / "catalogue.json").read_text())))
    for fixture in (ROOT / "tests" / "fixtures" / "library").glob("*.json"):
        found |= set(strings_in(json.loads(fixture.read_text())))
    traits = (ROOT / "src" / "ui" / "rules" / "backend_traits.cpp").read_text()
    found |= set(re.findall(r'displayName = "([^"]+)"', traits))
    return {text.strip() for text in found | TOOLKIT_TEXTS if text.strip()}


def daemon_sayings():
    """What the reference daemon writes itself around what it knows (progress
    steps such as "Updating " + name), as patterns from the texts in its
    source that it fills: with a "{}", or ending in a space. Texts it uses
    whole are left out, as they include its method names ("Install")."""
    found = []
    for source in (ROOT / "src" / "demod").glob("*.cpp"):
        for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', source.read_text()):
            if re.search(r"[A-Za-z]{2}", literal) and ("{}" in literal or literal.endswith(" ")):
                pattern = re.escape(literal).replace(r"\{\}", ".+")
                found.append(pattern + (".+" if literal.endswith(" ") else ""))
    return re.compile("|".join(f"(?:{p})" for p in found))


OUTSIDE = outside_text()
DAEMON_SAYS = daemon_sayings()
OUTSIDE_TEXT = "\0".join(OUTSIDE)
BRACKETED = re.compile(r"\[[^\[\]]*\]")
DIRECTION_MARKS = dict.fromkeys(map(ord, "\u200e\u200f\u202a\u202b\u202c\u202d\u202e"))
# A size with its unit as GLib writes it, or a count as the store shortens it ("61.2K").
MEASURE = re.compile(r"^[\d.,\s]*(?:bytes?|[kKMGT]i?B|[KM])?$")
SEPARATORS = re.compile(r"\s*(?:[·•|\n—]|\s\s)\s*")
EDGES = " \t\n·•—–-,.:;()|…"


class Pseudo:
    """One pseudo-locale: the names its messages show as."""

    def __init__(self, locale):
        self.locale = locale
        self._wrap = pseudo_locale.LOCALES[locale]

    def __call__(self, message):
        return self._wrap(pseudo_locale.pseudo(message))

    def toolkit(self, message):
        """A message of the toolkit's, as its own catalogue for the locale has it."""
        for domain in TOOLKIT_DOMAINS:
            found = translation(domain, languages=[self.locale], fallback=True).gettext(message)
            if found != message:
                return found
        return message

    def either(self, message):
        """A name that reads message translated or, for a name the daemon
        gives and the store may translate (a category), as the daemon gives it."""
        return re.compile(f"^(?:{re.escape(self(message))}|{re.escape(message)})$")


def outside(text):
    """Whether text is outside text: one whole, a long piece of one (a line of
    release notes), or an address, which no language translates; a word or
    two must match whole, so that a lone "Install" is not excused by a
    summary that holds it."""
    text = text.strip(EDGES)
    if text in OUTSIDE or re.fullmatch(r"[\w.-]+\.[\w.-]*/\S*", text) or DAEMON_SAYS.fullmatch(text):
        return True
    return len(text.split()) >= 3 and text in OUTSIDE_TEXT


def untranslated(text):
    """What is left of text outside the bracketed messages that is not outside
    text; "" when nothing is."""
    text = text.translate(DIRECTION_MARKS)
    while (shorter := BRACKETED.sub(" ", text)) != text:
        text = shorter
    left = []
    for part in [text.strip()] if outside(text.strip()) else SEPARATORS.split(text):
        if re.search(r"[A-Za-z]", part) and not outside(part.strip()) and not MEASURE.match(part.strip(EDGES)):
            left.append(part.strip())
    return " / ".join(left)


def english_left(app):
    """Every name, description and label text on screen that holds text of the
    store's own in plain English, told with its node."""
    found = []
    for node in app.walk():
        try:
            if not node.showing:
                continue
            shown = [node.name, node.accessible.description or ""]
            if node.role == "label":
                shown.append(node.text)
        except Exception:
            continue  # gone while the walk ran
        for text in shown:
            if text and (left := untranslated(text)):
                found.append(f"{node!r}: {left!r} in {text!r}")
    return sorted(set(found))


# What a person reads or acts on (pictures are left out: a carousel's pages
# lie beside each other past the edge by design).
SEEN_ROLES = {"label", "button", "toggle button", "page tab", "entry", "check box", "combo box", "link"}


def extents(node):
    return node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)


def beyond_the_window(window):
    """The nodes a person reads or acts on that reach past the window's left
    or right edge: what a page too wide for the window pushes out of sight,
    as GTK gives the window's content at least the width it asks for."""
    frame = extents(window)
    left, right = frame.x - 1, frame.x + frame.width + 1
    found = []
    for node in window.walk():
        try:
            if node.role not in SEEN_ROLES or not node.showing:
                continue
            box = extents(node)
        except Exception:
            continue
        if box.width > 0 and (box.x < left or box.x + box.width > right):
            found.append(f"{node!r} reaches from {box.x} to {box.x + box.width}, past {left} to {right}")
    return found


class Looks:
    """Looking at pages: each at the widths given (resize waits until the
    window is as wide as asked, which a page that needs more room prevents),
    a screenshot of each, and what is wrong noted per page, each finding once:
    English of the store's own, what reaches past the window's edges and,
    right to left, what overlaps."""

    def __init__(self, s, window, widths=(WIDE, NARROW), right_to_left=False):
        self.s, self.window, self.widths, self.right_to_left = s, window, widths, right_to_left
        self.pages = {}

    def now(self, what):
        found = english_left(self.s.application()) + beyond_the_window(self.window)
        if self.right_to_left:
            found += overlapping(self.window)
        seen = {finding for found in self.pages.values() for finding in found}
        if left := [finding for finding in found if finding not in seen]:
            self.pages[what] = left
        self.s.screenshot(what)

    def at_each_width(self, what, ready):
        for width in self.widths:
            self.resize(width)
            ready()
            self.now(f"{what}-{width}")
        self.resize(WIDE)

    def resize(self, width):
        if self.widths != (WIDE,):
            resize(self.s, self.window, width)

    def nothing_wrong(self):
        told = [f"{what}:\n  " + "\n  ".join(left) for what, left in self.pages.items()]
        assert not told, "text of the store's own left in English, past the window's edge or overlapping:\n" \
            + "\n".join(told)


def start(s, locale, speed=0, system_speed=None, seeded=False):
    s.use_locale(f"{locale}.UTF-8", source="en_US")
    if seeded:
        seed(s)
    s.start_daemon("system", speed=speed if system_speed is None else system_speed)
    s.start_daemon("user", speed=speed)
    s.env["TZ"] = "UTC"
    return s.start_store(), Pseudo(locale)


def search(s, window, tr, text):
    """Searches for text, in the search bar opened or still open."""
    toggle = window.find("toggle button", tr("Search"))
    active = lambda: bool(toggle.states & {"checked", "pressed"})
    if active():  # closed first: opening the bar is what focuses its entry
        s.press("<Control>f")
        s.wait(lambda: not active(), "the search bar closed")
    s.press("<Control>f")
    entry = window.find("entry", tr("Search packages..."))
    s.wait(lambda: entry.focused, "the keyboard focus in the search entry")
    s.press("<Control>a")
    s.type(text)
    s.wait(lambda: entry.text == text, "the typed query")
    s.press("Return")


def open_app(s, window, tr, query, name):
    search(s, window, tr, query)
    open_cell(s, window.find("table cell", name))
    window.find("label", name)


def explore_pages(s, window, tr, look):
    window.find("label", tr("Browse Categories"))
    look.at_each_width("explore", lambda: window.find("table cell", tr.either("Graphics")))
    open_cell(s, window.find("table cell", tr.either("Graphics")))
    look.at_each_width("category", lambda: window.find("table cell", "Inkblot"))
    window.find("button", tr.toolkit("Back")).click()
    search(s, window, tr, "ink")
    look.at_each_width("results", lambda: window.find("table cell", "Inkwell"))


def app_pages(s, window, tr, look):
    open_app(s, window, tr, "cinderreel", "Cinderreel")
    look.at_each_width("app", lambda: window.find("toggle button", tr("Choose a source")))
    for width in look.widths:
        look.resize(width)
        choose = window.find("toggle button", tr("Choose a source"))
        choose.click()
        window.find("button", FIRST_SOURCE)
        look.now(f"install-menu-{width}")
        choose.click()
        s.wait(lambda: not window.has("button", FIRST_SOURCE), "the install menu to close")
    look.resize(WIDE)
    window.find("button", tr.toolkit("Back")).click()

    search(s, window, tr, "shutterleaf")
    window.find("button", re.compile(r"\(3\)")).click()
    dialog = window.find("dialog", re.compile("Shutterleaf"))
    look.at_each_width("add-ons-dialog", lambda: dialog.find("list item", re.compile("Cloud Sync")))
    dialog.find("button", tr("Close")).click()
    s.wait(lambda: not window.has("dialog", re.compile("Shutterleaf")), "the add-ons dialog to close")

    search(s, window, tr, "quillwave")
    open_cell(s, window.find("table cell", "Quillwave Studio"))
    window.find("button", tr("Install")).click()
    alert = window.find("alert", tr("Accept package license?"))
    look.at_each_width("licence", lambda: alert.find("button", tr("Cancel")))
    alert.find("button", tr("Cancel")).click()
    window.find("button", tr.toolkit("Back")).click()

    search(s, window, tr, "tidewater")
    open_cell(s, window.find("table cell", "Tidewater"))
    window.find("button", tr("Uninstall")).click()
    alert = window.find("alert", re.compile("Tidewater"))
    look.at_each_width("uninstall", lambda: alert.find("button", tr("Cancel")))
    alert.find("button", tr("Cancel")).click()
    s.wait(lambda: not window.has("alert", re.compile("Tidewater")), "the question to close")
    window.find("button", tr.toolkit("Back")).click()
    window.find("page tab", tr("Library"))


def library_page(s, window, tr, look):
    tab = window.find("page tab", tr("Library"))
    tab.click()
    s.wait(lambda: tab.selected, "the library view")
    row = window.find("list item", "Starlit Solitaire")
    s.wait(lambda: row.has("button", tr("Update")), "the Starlit Solitaire update")
    row.find("button", tr("Update")).click()
    window.find("list item", re.compile("StarlitSolitaire"))
    look.at_each_width("library", lambda: window.find("list item", re.compile("StarlitSolitaire")))


def system_page(s, window, tr, look):
    tab = window.find("page tab", tr("System"))
    tab.click()
    s.wait(lambda: tab.selected, "the System view")
    look.at_each_width("system", lambda: window.find("label", tr("Release Channel")))


def preferences(s, window, tr, look):
    s.press("<Control>comma")
    dialog = window.find("dialog", tr("Preferences"))
    dialog.find("list item", "Flatpak")
    look.at_each_width("preferences", lambda: dialog.find("list item", "Flatpak"))
    dialog.find("page tab", tr("Sources")).click()
    activate_by_keyboard(s, dialog.find("list", "Flatpak").find("list item", re.compile(".")))
    dialog.find("label", tr("Repositories"))
    look.at_each_width("backend-subpage", lambda: dialog.find("label", tr("Repositories")))
    dialog.find("button", tr.toolkit("Back")).click()
    dialog.find("page tab", tr("General")).click()
    activate_by_keyboard(s, dialog.find("list item", tr("Free Up Space")))
    alert = window.find("alert", tr("Free up disk space?"))
    look.at_each_width("clean-up", lambda: alert.find("button", tr("Cancel")))
    alert.find("button", tr("Cancel")).click()


def overlapping(window):
    """Pairs of nodes a person reads or acts on, side by side in one box,
    that cover each other."""
    found = []
    for parent in window.walk():
        try:
            kids = [(kid, extents(kid)) for kid in parent.children() if kid.role in SEEN_ROLES and kid.showing]
        except Exception:
            continue
        boxes = [(kid, box) for kid, box in kids if box.width > 0 and box.height > 0]
        for i, (a, p) in enumerate(boxes):
            for b, q in boxes[i + 1:]:
                if p.x < q.x + q.width and q.x < p.x + p.width and p.y < q.y + q.height and q.y < p.y + p.height:
                    found.append(f"{a!r} and {b!r} cover each other")
    return found


def filled_from(s, window, bar):
    """The end of a progress bar its fill grows from, read off a screenshot:
    "left", "right", or None when the fill reaches neither end alone. The
    screen's coordinates are the window's but for a border of a few pixels,
    which the ends' slack takes."""
    shot = s.screenshot("progress")
    screen = subprocess.run(["pngtopnm", str(shot)], capture_output=True, timeout=30, check=True).stdout
    _, width, _, _, pixels = screen.split(maxsplit=4)
    width = int(width)
    box, slack = extents(bar), 24
    ends = []
    for y in range(box.y, box.y + box.height + slack):
        row = pixels[(y * width) * 3:((y + 1) * width) * 3]
        # The fill is the accent blue; the trough is grey.
        filled = [x for x in range(max(0, box.x - slack), box.x + box.width + slack)
                  if row[3 * x + 2] > row[3 * x] + 60]
        if filled:
            ends.append((filled[0], filled[-1]))
    if not ends:
        return None
    first, last = max(ends, key=lambda end: end[1] - end[0])
    at_left, at_right = abs(first - box.x) <= slack, abs(last - box.x - box.width) <= slack
    return "left" if at_left and not at_right else "right" if at_right and not at_left else None


def progress(bar):
    return bar.accessible.queryValue().currentValue


def starts_at_the_right(window, first, second):
    """Whether first lies right of second, as the first of a row does right to left."""
    return extents(first).x > extents(second).x


@scenario(timeout=240)
def explore_and_an_apps_page_in_the_pseudo_locale(s):
    window, tr = start(s, "en_XA")
    look = Looks(s, window)
    explore_pages(s, window, tr, look)
    app_pages(s, window, tr, look)
    look.nothing_wrong()


@scenario(timeout=240)
def the_library_system_and_preferences_in_the_pseudo_locale(s):
    window, tr = start(s, "en_XA", speed=0.1, seeded=True)
    look = Looks(s, window)
    library_page(s, window, tr, look)
    system_page(s, window, tr, look)
    preferences(s, window, tr, look)
    look.nothing_wrong()


@scenario(timeout=360)
def every_page_right_to_left(s):
    # The system daemon's operations are slow, so that its update is seen
    # under way; the user daemon's end soon.
    window, tr = start(s, "ar_XB", speed=0.1, system_speed=20, seeded=True)
    look = Looks(s, window, widths=(WIDE,), right_to_left=True)
    explore = window.find("page tab", tr("Explore"))
    assert starts_at_the_right(window, explore, window.find("page tab", tr("Library"))), "the tabs are not mirrored"
    window.find("label", tr("Browse Categories"))
    open_cell(s, window.find("table cell", tr.either("Graphics")))
    window.find("table cell", "Inkblot")
    frame = extents(window)
    assert extents(window.find("button", tr.toolkit("Back"))).x > frame.x + frame.width // 2, \
        "the back button is not at the right"
    window.find("button", tr.toolkit("Back")).click()
    explore_pages(s, window, tr, look)
    app_pages(s, window, tr, look)

    library_page(s, window, tr, look)
    row = window.find("list item", "Inkwell")
    s.wait(lambda: row.has("button", tr("Update")), "the Inkwell update")
    row.find("button", tr("Update")).click()
    bar = window.find("list item", re.compile("inkwell")).find("progress bar")
    s.wait(lambda: 0.15 < progress(bar) < 0.85, "the update part done")
    side, box = filled_from(s, window, bar), extents(bar)
    assert side == "right", f"the progress grows from the {side} ({box.x},{box.y} {box.width}x{box.height})"

    system_page(s, window, tr, look)
    preferences(s, window, tr, look)
    look.nothing_wrong()
