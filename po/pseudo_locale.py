#!/usr/bin/env python3
"""Builds pseudo-translations of the store from its sources: every message
accented, about 40 % longer and held in brackets, with its placeholders,
markup, entities and mnemonics kept as they are. A store run in one shows at
a glance a text that never reached the template (plain English), one cut
short (its closing bracket gone) and a layout that cannot take longer words.

    pseudo_locale.py XGETTEXT MSGFMT ROOT OUTDIR [XGETTEXT-ARGUMENT...]

builds the template from ROOT/po/POTFILES.in into OUTDIR, writes one .po per
pseudo-locale there and compiles each into OUTDIR/LOCALE/LC_MESSAGES, the
layout gettext looks for: en_XA (left to right) and ar_XB (the same text
embedded right to left). A store run with LANG set to a locale of that name
(built from en_US) is laid out right to left, as GTK takes the direction
from the locale's language, and the toolkit's own words then come from its
Arabic catalogue."""

import math
import re
import subprocess
import sys
from pathlib import Path

# Meson's glib preset for xgettext, as the template target uses it.
from xgettext_check import PRESET

DOMAIN = "marrowdale-store"

PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
ACCENTED = "áƀçđéƒĝĥíĵķľɱñóƥɋŕšťúṽŵẋýžÁƁÇĐÉƑĜĤÍĴĶĽṀÑÓƤɊŔŠŤÚṼŴẊÝŽ"
ACCENT = str.maketrans(PLAIN, ACCENTED)
OPEN, CLOSE = "[", "]"
# Words that make a message longer: accented too, with spaces so that a
# label that wraps can still wrap.
PADDING = "ŀóŕéɱ íƥšúɱ đóľóŕ šíť áɱéť çóñšéçťéťúŕ áđíƥíšçíñĝ éľíť "
# Kept as they stand: printf and strftime conversions ("%s", "%1$d", "%ld",
# "%'d", "%.1f", "%B"), markup tags, entities, std::format fields and a
# mnemonic's underscore with its letter.
KEPT = re.compile(r"%(?:\d+\$)?[-+ #0'_^]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|q|j|z|t)?[A-Za-z%]"
                  r"|<[^<>]*>|&(?:#\d+|#x[0-9A-Fa-f]+|\w+);|\{[^{}]*\}|_(?=\w)\w")
# Right-to-left embedding, begun by a right-to-left mark so that a label
# that finds its own direction from its first strong letter finds this one.
RTL_BEGIN, RTL_END = "\u200f\u202b", "\u202c"

LOCALES = {
    "en_XA": lambda text: text,
    "ar_XB": lambda text: RTL_BEGIN + text + RTL_END,
}


def pseudo(message):
    """The message accented, 40 % longer and within brackets; its
    placeholders, tags and entities untouched.

    pseudo("Install %s") == "[Íñšťáľľ %s ŀóŕé]"
    """
    if not message:
        return message
    out, visible, at = [], 0, 0
    for kept in KEPT.finditer(message):
        text = message[at:kept.start()]
        out += [text.translate(ACCENT), kept.group()]
        visible += len(text)
        at = kept.end()
    out.append(message[at:].translate(ACCENT))
    visible += len(message) - at
    extra = math.ceil(visible * 0.4)
    padding = (PADDING * (extra // len(PADDING) + 1))[:extra].rstrip()
    body = "".join(out)
    return f"{OPEN}{body} {padding}{CLOSE}" if padding else f"{OPEN}{body}{CLOSE}"


# Reading and writing PO files: the parts of the format xgettext writes.

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}


def unquote(line):
    quoted = line[line.index('"') + 1:line.rindex('"')]
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), quoted)


def quote(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = escaped.split("\n")
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    if len(parts) <= 1:
        return f'"{parts[0] if parts else ""}"'
    return '""\n' + "\n".join(f'"{part}"' for part in parts)


def entries(template):
    """The template's messages as dicts of msgctxt, msgid, msgid_plural and
    flags; the header entry is left out."""
    found, current, field = [], {}, None
    for line in template.splitlines() + [""]:
        if not line.strip():
            if current.get("msgid"):
                found.append(current)
            current, field = {}, None
        elif line.startswith("#,"):
            current["flags"] = line
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            current[field] += unquote(line)
        else:
            keyword = line.split(" ", 1)[0]
            if keyword.startswith("msgstr"):
                field = "msgstr"
                current.setdefault("msgstr", "")
                continue
            field = keyword
            current[field] = unquote(line)
    return found


HEADER = {
    "Project-Id-Version": DOMAIN,
    "PO-Revision-Date": "2000-01-01 00:00+0000",
    "Last-Translator": "pseudo_locale.py",
    "Language-Team": "none",
    "MIME-Version": "1.0",
    "Content-Type": "text/plain; charset=UTF-8",
    "Content-Transfer-Encoding": "8bit",
    "Plural-Forms": "nplurals=2; plural=(n != 1);",
}


def translated(template, locale, wrap):
    """A PO file for locale translating every message of template by
    wrap(pseudo(...))."""
    header = dict(HEADER, Language=locale)
    out = ['msgid ""', 'msgstr ""', *(f'"{key}: {value}\\n"' for key, value in header.items()), ""]
    for entry in entries(template):
        if "flags" in entry:
            out.append(entry["flags"])
        if "msgctxt" in entry:
            out.append(f"msgctxt {quote(entry['msgctxt'])}")
        out.append(f"msgid {quote(entry['msgid'])}")
        if "msgid_plural" in entry:
            out.append(f"msgid_plural {quote(entry['msgid_plural'])}")
            out.append(f"msgstr[0] {quote(wrap(pseudo(entry['msgid'])))}")
            out.append(f"msgstr[1] {quote(wrap(pseudo(entry['msgid_plural'])))}")
        else:
            out.append(f"msgstr {quote(wrap(pseudo(entry['msgid'])))}")
        out.append("")
    return "\n".join(out)


def main(argv):
    xgettext, msgfmt, root, outdir, arguments = argv[1], argv[2], Path(argv[3]), Path(argv[4]), argv[5:]
    template = outdir / "pseudo-template.pot"
    subprocess.run([xgettext, *PRESET, *arguments, f"--directory={root}", f"--output={template}",
                    f"--files-from={root / 'po' / 'POTFILES.in'}", "--package-name=" + DOMAIN], check=True)
    text = template.read_text(encoding="utf-8")
    for locale, wrap in LOCALES.items():
        po = outdir / f"{locale}.po"
        po.write_text(translated(text, locale, wrap), encoding="utf-8")
        mo = outdir / locale / "LC_MESSAGES" / f"{DOMAIN}.mo"
        mo.parent.mkdir(parents=True, exist_ok=True)
        # --check: every placeholder of a format string kept, plurals complete.
        subprocess.run([msgfmt, "--check", "--output-file", str(mo), str(po)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
