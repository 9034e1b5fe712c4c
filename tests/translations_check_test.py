#!/usr/bin/env python3
"""The translation checks fail on the faults they are there for: the
completeness check in a small tree of its own with one source file and a
German translation of it, the check of the merged desktop file and metainfo
on small built files."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "po" / "translations_check.py"
MERGED_CHECK = CHECK.with_name("merged_check.py")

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
# How the check names what is open, before the messages it lists.
OPEN_AGAINST = "messages against the current template (msgmerge --update it, then translate them): "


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
         {"de": po('msgid "Open"\nmsgstr ""\n', INSTALL, ADDONS)},
         '1 untranslated and 0 fuzzy ' + OPEN_AGAINST + '"Open"'),
        ("a fuzzy message", "de\n",
         {"de": po('#, fuzzy\n' + OPEN, INSTALL, ADDONS)}, '0 untranslated and 1 fuzzy ' + OPEN_AGAINST + '"Open"'),
        ("a plural form left empty", "de\n",
         {"de": po(OPEN, INSTALL, ADDONS.replace('"%d Erweiterungen"', '""'))}, OPEN_AGAINST + '"%d add-on"'),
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
         {"de": po(INSTALL, ADDONS)}, 'po/de.po: 1 untranslated and 0 fuzzy ' + OPEN_AGAINST + '"Open"'),
        # msgmerge would bring it back; the compiled catalogue would not have it.
        ("a message of the template kept only as obsolete", "de\n",
         {"de": po('#~ msgid "Open"\n#~ msgstr "Öffnen"\n', INSTALL, ADDONS)},
         'po/de.po: 1 untranslated and 0 fuzzy ' + OPEN_AGAINST + '"Open"'),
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


DESKTOP = """[Desktop Entry]
Type=Application
Name[de]=Laden
Name=Store
Comment[de]=Apps finden
Comment=Find apps
Exec=store
"""

METAINFO = """<?xml version="1.0" encoding="UTF-8"?>
<component>
  <name>Store</name>
  <name xml:lang="de">Laden</name>
  <description>
    <p>First.</p>
    <p xml:lang="de">Erstens.</p>
    <p>Second.</p>
    <p xml:lang="de">Zweitens.</p>
  </description>
</component>
"""


class MergedCheck(unittest.TestCase):
    CASES = [
        # (what, LINGUAS, desktop file, metainfo, complaint or None)
        ("every text in every language", "de\n", DESKTOP, METAINFO, None),
        ("no language listed", "", DESKTOP.replace("Comment[de]=Apps finden\n", ""), METAINFO, None),
        ("a desktop key untranslated", "de\n", DESKTOP.replace("Comment[de]=Apps finden\n", ""), METAINFO,
         "Comment has no Comment[de]"),
        ("a language listed without its texts", "de fr\n", DESKTOP, METAINFO, "Name has no Name[fr]"),
        # The first paragraph's translation does not stand for the second's.
        ("a second paragraph untranslated", "de\n", DESKTOP,
         METAINFO.replace('    <p xml:lang="de">Zweitens.</p>\n', ""), '<p> "Second." has no xml:lang="de"'),
    ]

    def test_cases(self):
        for what, linguas, desktop, metainfo, complaint in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                files = {"LINGUAS": linguas, "app.desktop": desktop, "app.metainfo.xml": metainfo}
                for name, text in files.items():
                    (Path(folder) / name).write_text(text)
                done = subprocess.run([sys.executable, str(MERGED_CHECK), *(str(Path(folder) / n) for n in files)],
                                      capture_output=True, text=True)
                if complaint is None:
                    self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                else:
                    self.assertEqual(done.returncode, 1, done.stdout)
                    self.assertIn(complaint, done.stdout)


if __name__ == "__main__":
    unittest.main()
