#!/usr/bin/env python3
"""Fails when po/POTFILES.in misses a source file that marks texts for
translation, or lists one that is gone: a missing file's texts never reach
translators. A mark in a comment counts too: a header whose examples show
_() is where a message is likely to be added next, and listing it costs the
template nothing."""

import re
import sys
from pathlib import Path

# GLib's marks (as Meson's glib preset gives them to xgettext) and gettext's own.
MARKS = re.compile(r'\b(?:_|N_|C_|NC_|ngettext|g_dngettext|g_dpgettext2|g_dcgettext)\s*\(')
SOURCES = ("src/**/*.cpp", "src/**/*.hpp")


def marking_files(root):
    found = set()
    for pattern in SOURCES:
        for path in root.glob(pattern):
            if MARKS.search(path.read_text(encoding="utf-8")):
                found.add(path.relative_to(root).as_posix())
    return found


def listed_files(root):
    lines = (root / "po" / "POTFILES.in").read_text(encoding="utf-8").splitlines()
    return {line.strip() for line in lines if line.strip() and not line.startswith("#")}


def main(root):
    listed = listed_files(root)
    missing = sorted(marking_files(root) - {f for f in listed if f.startswith("src/")})
    gone = sorted(f for f in listed if not (root / f).exists())
    for path in missing:
        print(f"po/POTFILES.in does not list {path}, which marks texts for translation")
    for path in gone:
        print(f"po/POTFILES.in lists {path}, which does not exist")
    return 1 if missing or gone else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent))
