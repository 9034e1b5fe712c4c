#!/usr/bin/env python3
"""The translation completeness check fails on the faults it is there for,
each shown in a small tree of its own with one source file and a German
translation of it."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "po" / "translations_check.py"

SOURCE = """void show(int n) {
    _("Open");
    _("Install %s?");
    g_dngettext(nullptr, "%d add-on", "%d add-ons", n);
}
"""

HEADER = r'''msgid ""
msgstr ""
"Language: de\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
'''

OPEN = 'msgid "Open"\nmsgstr "Öffnen"\n'
INSTALL = 'msgid "Install %s?"\nmsgstr "%s installieren?"\n'
ADDONS = ('msgid "%d add-on"\nmsgid_plural "%d add-ons"\n'
          'msgstr[0] "%d Erweiterung"\nmsgstr[1] "%d Erweiterungen"\n')
COMPLETE = [OPEN, INSTALL, ADDONS]


def po(*entries):
    return "\n".join([HEADER, *entries])


def make_tree(folder, linguas, translations):
    root = Path(folder)
    (root / "src").mkdir()
    (root / "src" / "a.cpp").write_text(SOURCE)
    (root / "po").mkdir()
    (root / "po" / "POTFILES.in").write_text("src/a.cpp\n")
    (root / "po" / "LINGUAS").write_text(linguas)
    for lang, text in translations.items():
        (root / "po" / f"{lang}.po").write_text(text)
    return root


class TranslationsCheck(unittest.TestCase):
    CASES = [
        # (what, LINGUAS, translations, complaint or None)
        ("every message translated", "de\n", {"de": po(*COMPLETE)}, None),
        ("a language listed after a comment line", "# languages\nde\n", {"de": po(*COMPLETE)}, None),
        ("a message left untranslated", "de\n",
         {"de": po('msgid "Open"\nmsgstr ""\n', INSTALL, ADDONS)}, '1 untranslated and 0 fuzzy messages against the current template (msgmerge --update it, then translate them): "Open"'),
        ("a fuzzy message", "de\n",
         {"de": po('#, fuzzy\n' + OPEN, INSTALL, ADDONS)}, '0 untranslated and 1 fuzzy messages against the current template (msgmerge --update it, then translate them): "Open"'),
        ("a plural form left empty", "de\n",
         {"de": po(OPEN, INSTALL, ADDONS.replace('"%d Erweiterungen"', '""'))}, 'messages against the current '
         'template (msgmerge --update it, then translate them): "%d add-on"'),
        # A placeholder is checked by the template's format flag, whether or not
        # the translation carries one.
        ("a placeholder of another type", "de\n",
         {"de": po(OPEN, 'msgid "Install %s?"\nmsgstr "%d installieren?"\n', ADDONS)}, '"Install %s?"'),
        ("a placeholder dropped", "de\n",
         {"de": po(OPEN, 'msgid "Install %s?"\nmsgstr "Installieren?"\n', ADDONS)}, '"Install %s?"'),
        ("a placeholder dropped where the flag is kept", "de\n",
         {"de": po(OPEN, '#, c-format\nmsgid "Install %s?"\nmsgstr "Installieren?"\n', ADDONS)},
         "format specifications"),
        ("a message of the template missing", "de\n",
         {"de": po(INSTALL, ADDONS)}, 'po/de.po: 1 untranslated and 0 fuzzy messages against the current template (msgmerge --update it, then translate them): "Open"'),
        ("a translation not listed", "", {"de": po(*COMPLETE)}, "po/de.po is not listed in po/LINGUAS"),
        ("a listed language without its file", "de fr\n", {"de": po(*COMPLETE)},
         "po/LINGUAS lists fr, but po/fr.po does not exist"),
    ]

    def test_cases(self):
        for what, linguas, translations, complaint in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                root = make_tree(folder, linguas, translations)
                done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
                if complaint is None:
                    self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                else:
                    self.assertEqual(done.returncode, 1, done.stdout)
                    self.assertIn(complaint, done.stdout)


if __name__ == "__main__":
    unittest.main()
