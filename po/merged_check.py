#!/usr/bin/env python3
"""Fails when the built desktop file or metainfo lacks a language of
po/LINGUAS for one of its translatable texts: the sign that their source no
longer reaches the template (it left po/POTFILES.in) or that the build stopped
merging translations, which no other check would notice.

Usage: merged_check.py LINGUAS DESKTOP METAINFO"""

import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

# What msgfmt translates in a desktop file, and the metainfo elements whose
# text gettext's rules for AppStream mark for translation.
DESKTOP_KEYS = ("Name", "GenericName", "Comment", "Keywords")
METAINFO_TAGS = ("name", "summary", "p", "li", "caption")
LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def languages(linguas):
    return [word for line in Path(linguas).read_text(encoding="utf-8").splitlines()
            for word in line.split("#")[0].split()]


def desktop_gaps(path, langs):
    keys = {line.split("=", 1)[0] for line in Path(path).read_text(encoding="utf-8").splitlines() if "=" in line}
    return [f"{path}: {key} has no {key}[{lang}]"
            for key in DESKTOP_KEYS if key in keys for lang in langs if f"{key}[{lang}]" not in keys]


def metainfo_gaps(path, langs):
    gaps = []
    for parent in ElementTree.parse(path).iter():
        children = list(parent)
        for at, child in enumerate(children):
            if child.tag not in METAINFO_TAGS or LANG in child.attrib:
                continue
            # msgfmt writes the translations of an element right after it.
            present = set()
            for following in children[at + 1:]:
                if following.tag != child.tag or LANG not in following.attrib:
                    break
                present.add(following.get(LANG))
            text = " ".join("".join(child.itertext()).split())
            gaps += [f'{path}: <{child.tag}> "{text[:60]}" has no xml:lang="{lang}"' for lang in langs
                     if lang not in present]
    return gaps


def main(argv):
    langs = languages(argv[1])
    gaps = desktop_gaps(argv[2], langs) + metainfo_gaps(argv[3], langs)
    for gap in gaps:
        print(gap)
    return 1 if gaps else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
