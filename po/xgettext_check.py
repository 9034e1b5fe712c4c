#!/usr/bin/env python3
"""Builds the translation template from po/POTFILES.in the way the build's
template target does, and fails on every warning xgettext gives (a plural
whose placeholders differ from its singular, a format string that is not
one) and on every "Translators:" comment that does not reach the template:
xgettext keeps a comment only when it stands right before the marked text,
and drops a misplaced one without a word.

Usage: xgettext_check.py XGETTEXT ROOT [ARGUMENT...], the arguments being those
po/meson.build gives the template target besides its preset."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

# Meson's glib preset, which po/meson.build uses.
PRESET = [
    "--from-code=UTF-8",
    "--add-comments",
    "--keyword=_",
    "--keyword=N_",
    "--keyword=C_:1c,2",
    "--keyword=NC_:1c,2",
    "--keyword=g_dcgettext:2",
    "--keyword=g_dngettext:2,3",
    "--keyword=g_dpgettext2:2c,3",
    "--flag=N_:1:pass-c-format",
    "--flag=C_:2:pass-c-format",
    "--flag=NC_:2:pass-c-format",
    "--flag=g_dngettext:2:pass-c-format",
    "--flag=g_strdup_printf:1:c-format",
    "--flag=g_string_printf:2:c-format",
    "--flag=g_string_append_printf:2:c-format",
    "--flag=g_error_new:3:c-format",
    "--flag=g_set_error:4:c-format",
    "--flag=g_markup_printf_escaped:1:c-format",
    "--flag=g_log:3:c-format",
    "--flag=g_print:1:c-format",
    "--flag=g_printerr:1:c-format",
    "--flag=g_printf:1:c-format",
    "--flag=g_fprintf:2:c-format",
    "--flag=g_sprintf:2:c-format",
    "--flag=g_snprintf:3:c-format",
]

COMMENT = re.compile(r"Translators:\s*(.*?)\s*(?:\*/|-->)?\s*$")


def listed_files(root):
    lines = (root / "po" / "POTFILES.in").read_text(encoding="utf-8").splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def build_template(xgettext, root, arguments, out):
    """Returns xgettext's diagnostics (empty when it had nothing to say)."""
    run = subprocess.run(
        [xgettext, *PRESET, *arguments, f"--directory={root}", f"--output={out}",
         f"--files-from={root / 'po' / 'POTFILES.in'}"],
        capture_output=True, text=True)
    problems = [line for line in run.stderr.splitlines() if line.strip()]
    if run.returncode != 0 and not problems:
        problems.append(f"xgettext ended with status {run.returncode}")
    return problems


def lost_comments(root, files, template):
    """The first line of every translator comment missing from the template."""
    kept = {line[len("#. "):].strip() for line in template.splitlines() if line.startswith("#. ")}
    lost = []
    for name in files:
        lines = (root / name).read_text(encoding="utf-8").splitlines()
        for number, line in enumerate(lines, start=1):
            found = COMMENT.search(line)
            if found and f"Translators: {found.group(1)}".strip() not in kept:
                lost.append(f"{name}:{number}: the translator comment does not reach the template")
    return lost


def main(argv):
    xgettext, root, arguments = argv[1], Path(argv[2]), argv[3:]
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "template.pot"
        problems = build_template(xgettext, root, arguments, out)
        template = out.read_text(encoding="utf-8") if out.exists() else ""
    problems += lost_comments(root, listed_files(root), template)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
