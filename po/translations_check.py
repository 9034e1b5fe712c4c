#!/usr/bin/env python3
"""Fails when a translation is incomplete: a message left untranslated or
fuzzy, a placeholder that does not match its message (msgfmt --check), or a
message of the current template that the translation does not have yet or
keeps only as obsolete, which msgfmt alone never sees. Also fails when po/LINGUAS and the .po files
disagree, since an unlisted language is neither built nor installed.

Usage: translations_check.py ROOT [ARGUMENT...], the arguments being those
po/meson.build gives the template target besides its preset. msgfmt,
msgmerge, msgattrib and xgettext are taken from PATH."""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from xgettext_check import build_template  # noqa: E402


def listed_languages(root):
    text = (root / "po" / "LINGUAS").read_text(encoding="utf-8")
    return {word for line in text.splitlines() for word in line.split("#")[0].split()}


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def msgfmt_complaints(po):
    done = run("msgfmt", "--check", "--statistics", "--output-file=/dev/null", str(po))
    return [] if done.returncode == 0 else [line for line in done.stderr.splitlines() if "messages" not in line]


def open_messages(po, selection):
    """The msgids of po that msgattrib selects (--only-fuzzy, --untranslated)."""
    found = []
    lines = run("msgattrib", selection, "--no-obsolete", "--no-wrap", str(po)).stdout.splitlines()
    for number, line in enumerate(lines):
        if line.startswith('msgid "'):
            # A message with a line break starts on the line after an empty msgid "".
            following = lines[number + 1] if number + 1 < len(lines) else ""
            found.append(line[len('msgid "'):-1] or (following[1:-1] if following.startswith('"') else ""))
    return [msgid for msgid in found if msgid]


def check_language(name, po, template, folder):
    """Checked once merged with the current template: a message it added counts
    as untranslated, and every placeholder is checked with the template's
    format flags, whether or not the translation carries them."""
    complaints = msgfmt_complaints(po)
    if complaints:
        return [f"{name}: {line}" for line in complaints]
    # Without its obsolete entries: msgmerge would bring one back for a message
    # the template has again, but the compiled catalogue holds only live ones.
    live = Path(folder) / f"{po.stem}.live.po"
    done = run("msgattrib", "--no-obsolete", f"--output-file={live}", str(po))
    if done.returncode != 0:
        return [f"{name}: msgattrib failed: {done.stderr.strip()}"]
    merged = Path(folder) / f"{po.stem}.merged.po"
    done = run("msgmerge", "--quiet", f"--output-file={merged}", str(live), str(template))
    if done.returncode != 0:
        return [f"{name}: msgmerge failed: {done.stderr.strip()}"]
    problems = [f"{name}: {line.replace(str(merged), name)}" for line in msgfmt_complaints(merged)]
    untranslated, fuzzy = open_messages(merged, "--untranslated"), open_messages(merged, "--only-fuzzy")
    if untranslated or fuzzy:
        problems.append(f"{name}: {len(untranslated)} untranslated and {len(fuzzy)} fuzzy messages against the "
                        "current template (msgmerge --update it, then translate them): " +
                        "; ".join(f'"{m}"' for m in untranslated + fuzzy))
    return problems


def main(argv):
    root, arguments = Path(argv[1]), argv[2:]
    languages = listed_languages(root)
    files = {po.stem: po for po in (root / "po").glob("*.po")}
    problems = [f"po/LINGUAS lists {lang}, but po/{lang}.po does not exist" for lang in sorted(languages - set(files))]
    problems += [f"po/{lang}.po is not listed in po/LINGUAS, so it is never built"
                 for lang in sorted(set(files) - languages)]
    with tempfile.TemporaryDirectory() as folder:
        template = Path(folder) / "template.pot"
        warnings = build_template("xgettext", root, arguments, template)
        if not template.exists():
            problems += warnings or ["the template could not be built"]
        else:
            for lang in sorted(languages & set(files)):
                problems += check_language(f"po/{lang}.po", files[lang], template, folder)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
