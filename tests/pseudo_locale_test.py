#!/usr/bin/env python3
"""The pseudo-translation keeps what a program fills in or parses (printf and
strftime conversions, markup, entities, mnemonics), changes every letter of
the text around it, and yields a catalogue msgfmt accepts and gettext reads
back: contexts, plurals and escapes included.

Usage: pseudo_locale_test.py MSGFMT"""

import gettext
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "po"))
import pseudo_locale  # noqa: E402

MSGFMT = sys.argv.pop(1) if len(sys.argv) > 1 else "msgfmt"

# (message, the pieces that must come through unchanged and in this order)
KEPT_CASES = [
    ("Install %s", ["%s"]),
    ("%1$s · %2$s", ["%1$s", "%2$s"]),
    ("%2$d of %1$d", ["%2$d", "%1$d"]),
    ("%ld bytes", ["%ld"]),
    ("%'d items, %.1f %% done", ["%'d", "%.1f", "%%"]),
    ("%e %B %Y", ["%e", "%B", "%Y"]),
    ("<b>Bold</b> and <i>slanted</i>", ["<b>", "</b>", "<i>", "</i>"]),
    ('See <a href="https://example.org/help">the help</a>', ['<a href="https://example.org/help">', "</a>"]),
    ("Tom &amp; Jerry &#8230; &lt;x&gt;", ["&amp;", "&#8230;", "&lt;", "&gt;"]),
    ("_Cancel", ["_C"]),
    ("Hello {name}", ["{name}"]),
    ("%s", ["%s"]),
]


def outside_kept(message, result):
    """result with the pieces KEPT matches taken out: the part that was text."""
    return pseudo_locale.KEPT.sub("", result), pseudo_locale.KEPT.sub("", message)


class PseudoTranslation(unittest.TestCase):
    def test_what_a_program_fills_in_or_parses_stays_as_it_is(self):
        for message, kept in KEPT_CASES:
            with self.subTest(message=message):
                result = pseudo_locale.pseudo(message)
                self.assertEqual(pseudo_locale.KEPT.findall(result), kept)

    def test_every_letter_of_the_text_changes(self):
        for message, _ in KEPT_CASES:
            with self.subTest(message=message):
                text, _ = outside_kept(message, pseudo_locale.pseudo(message))
                self.assertIsNone(re.search(r"[A-Za-z]", text), text)

    def test_text_grows_by_two_fifths_within_brackets(self):
        for message in ("OK", "Explore", "Search packages...", "Uninstall %s? Its data stays in your home folder."):
            with self.subTest(message=message):
                result = pseudo_locale.pseudo(message)
                self.assertTrue(result.startswith("[") and result.endswith("]"), result)
                _, text = outside_kept(message, result)
                self.assertGreaterEqual(len(result), len(message) + 2 + 0.4 * len(text))

    def test_an_empty_message_stays_empty(self):
        self.assertEqual(pseudo_locale.pseudo(""), "")


TEMPLATE = r'''# A template as xgettext writes it.
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#: src/a.cpp:1
#, c-format
msgid "Install %s"
msgstr ""

#. Translators: a verb, on a button.
msgctxt "verb"
msgid "Install"
msgstr ""

#, c-format
msgid "%d update"
msgid_plural "%d updates"
msgstr[0] ""
msgstr[1] ""

msgid ""
"A \"quoted\" word,\n"
"a back\\slash and\ta tab"
msgstr ""
'''


class Catalogue(unittest.TestCase):
    def test_msgfmt_checks_it_and_gettext_reads_back_every_form(self):
        with tempfile.TemporaryDirectory() as folder:
            for locale, wrap in pseudo_locale.LOCALES.items():
                with self.subTest(locale=locale):
                    po, mo = Path(folder) / f"{locale}.po", Path(folder) / f"{locale}.mo"
                    po.write_text(pseudo_locale.translated(TEMPLATE, locale, wrap), encoding="utf-8")
                    checked = subprocess.run([MSGFMT, "--check", "--output-file", str(mo), str(po)],
                                             capture_output=True, text=True)
                    self.assertEqual(checked.returncode, 0, checked.stderr)
                    with open(mo, "rb") as f:
                        catalogue = gettext.GNUTranslations(f)

                    def expect(message):
                        return wrap(pseudo_locale.pseudo(message))

                    self.assertEqual(catalogue.gettext("Install %s"), expect("Install %s"))
                    self.assertEqual(catalogue.pgettext("verb", "Install"), expect("Install"))
                    self.assertEqual(catalogue.ngettext("%d update", "%d updates", 1), expect("%d update"))
                    self.assertEqual(catalogue.ngettext("%d update", "%d updates", 5), expect("%d updates"))
                    odd = 'A "quoted" word,\na back\\slash and\ta tab'
                    self.assertEqual(catalogue.gettext(odd), expect(odd))


if __name__ == "__main__":
    unittest.main()
