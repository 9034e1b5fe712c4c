#!/usr/bin/env python3
"""The translation checks fail on the faults they are there for, each shown
in a small tree of its own. Usage: po_checks_test.py XGETTEXT"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PO = Path(__file__).resolve().parent.parent / "po"
XGETTEXT = "xgettext"

CLEAN = """void show(int n) {
    // Translators: %s is the name of an app
    _("Install %s?");
    C_("verb", "Install");
    g_dngettext(nullptr, "%d app", "%d apps", n);
}
"""


def make_tree(folder, files, listed):
    root = Path(folder)
    (root / "po").mkdir()
    (root / "po" / "POTFILES.in").write_text("".join(f"{name}\n" for name in listed))
    for name, text in files.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)
    return root


def run(script, *arguments):
    done = subprocess.run([sys.executable, str(PO / script), *arguments], capture_output=True, text=True)
    return done.returncode, done.stdout


class PotfilesCheck(unittest.TestCase):
    CASES = [
        # (what, files, listed, complaint or None)
        ("every marking file listed", {"src/a.cpp": CLEAN}, ["src/a.cpp"], None),
        ("a GLib plural mark unlisted", {"src/a.cpp": "g_dngettext(d, \"a\", \"b\", n);"}, [], "does not list src/a.cpp"),
        ("a context mark unlisted", {"src/a.hpp": "g_dpgettext2(d, \"verb\", \"Install\");"}, [], "does not list src/a.hpp"),
        ("a listed file gone", {}, ["src/gone.cpp"], "lists src/gone.cpp, which does not exist"),
    ]

    def test_cases(self):
        for what, files, listed, complaint in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                status, out = run("potfiles_check.py", str(make_tree(folder, files, listed)))
                if complaint is None:
                    self.assertEqual((status, out), (0, ""))
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(complaint, out)


class XgettextCheck(unittest.TestCase):
    CASES = [
        ("whole messages with their comments", CLEAN, None),
        ("an empty message", "_(\"\");", "Empty msgid"),
        ("a comment parted from its message", "// Translators: the app's name\nint x;\n_(\"Open %s\");",
         "src/a.cpp:1: the translator comment does not reach the template"),
    ]

    def test_cases(self):
        for what, text, complaint in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                root = make_tree(folder, {"src/a.cpp": text}, ["src/a.cpp"])
                status, out = run("xgettext_check.py", XGETTEXT, str(root), "--add-comments=Translators:")
                if complaint is None:
                    self.assertEqual((status, out), (0, ""))
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(complaint, out)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        XGETTEXT = sys.argv.pop(1)
    unittest.main()
