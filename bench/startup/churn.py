#!/usr/bin/env python3
"""Uses the store the way a person does for a while and reports whether its
resident memory keeps growing: each step runs a search, opens an app's page
from the results and goes back. The store runs on the demo catalogue with both
reference daemons, driven through its accessibility tree as the end-to-end
tests drive it (their harness starts the screen, the buses and the daemons).
The first round fills what is filled once (caches, fonts, the pages); the
growth is what the rounds after it add. After each round the store also
tells how many bytes malloc holds in use: growing with the rounds, a leak;
flat while resident memory grows, freed memory the allocator keeps.
--no-animations runs the store as on a desktop set to reduce motion (GTK's
own setting, in the store's settings.ini): what grows only with animations
on comes with the animated page transitions.

    scripts/in-env bench/startup/run --churn [--rounds N] [--steps N] [--no-animations]
"""

import argparse
import json
import os
import signal
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402
import processes  # noqa: E402
from measure import resident_mib  # noqa: E402

BUILD = REPO / "build" / "default"
LIMIT_MIB = 5.0


def click_middle(node):
    """A card offers no action of its own: a click in its middle opens it
    (Xvfb runs no window manager, so window and screen coordinates agree)."""
    import pyatspi
    box = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def details_asked(s):
    return sum(c["member"] == "GetDetails" for role in ("system", "user") for c in s.calls(role))


def step(s, window, name):
    """One search for name, its app page opened from the results and closed."""
    s.press("<Control>f")
    entry = window.find("entry", "Search packages...")
    s.wait(lambda: entry.focused, "the keyboard focus in the search entry")
    query = name.lower()  # every word of the name, so the card is among the first
    s.type(query)
    s.wait(lambda: entry.text == query, "the typed query")
    s.press("Return")
    card = window.find("table cell", name)
    asked = details_asked(s)
    click_middle(card)
    back = window.find("button", "Back")
    s.wait(lambda: details_asked(s) > asked, f"the details of {name} to be asked for")
    back.click()
    s.wait(lambda: not window.has("button", "Back"), f"the page of {name} to close")
    # Closing the search bar empties it, which returns to the categories.
    s.press("<Control>f")
    window.find("label", "Browse Categories")


def heap_in_use_mib(s, pid, path):
    """The bytes malloc holds in use, as the store reports them (src/app/heap_report.hpp)."""
    path.unlink(missing_ok=True)
    os.kill(pid, signal.SIGUSR1)
    s.wait(path.exists, "the store's heap report")
    report = dict(line.split() for line in path.read_text().splitlines())
    return int(report["in-use"]) / 2**20


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=2, help="rounds, the first one included (default 2)")
    parser.add_argument("--steps", type=int, default=50, help="searches and app pages per round (default 50)")
    parser.add_argument("--no-animations", action="store_true", help="with GTK's animations off")
    args = parser.parse_args()

    names = [app["name"] for app in json.loads((REPO / "data" / "demo" / "catalogue.json").read_text())["apps"]]
    processes.become_subreaper()
    folder = BUILD / ("bench-churn-still" if args.no_animations else "bench-churn")
    session = harness.Session(folder, store=str(BUILD / "src" / "app" / "marrowdale-store"),
                              demod=str(BUILD / "src" / "demod" / "marrowdale-store-demod"))
    session.env.pop("STORE_DEBUG", None)
    report = session.folder / "heap-report.txt"
    session.env["STORE_HEAP_REPORT"] = str(report)
    if args.no_animations:
        settings = session.folder / "config" / "gtk-4.0" / "settings.ini"
        settings.parent.mkdir(parents=True)
        settings.write_text("[Settings]\ngtk-enable-animations=false\n")
    try:
        session.start_environment()
        session.start_daemons()
        window = session.start_store()
        window.find("table cell", "Graphics", timeout=30)
        pid = session.application().accessible.get_process_id()
        print(f"{'round':>5} {'resident (MiB)':>15} {'malloc in use (MiB)':>20} {'seconds':>8}", flush=True)
        print(f"{'start':>5} {resident_mib(pid):15.1f} {heap_in_use_mib(session, pid, report):20.1f}", flush=True)
        after = []
        for number in range(args.rounds):
            began = time.monotonic()
            for index in range(args.steps):
                # The same apps each round: what a round adds for the first time is not growth.
                step(session, window, names[index % len(names)])
            seconds = time.monotonic() - began
            after.append(resident_mib(pid))
            in_use = heap_in_use_mib(session, pid, report)
            print(f"{number + 1:>5} {after[-1]:15.1f} {in_use:20.1f} {seconds:8.1f}", flush=True)
        if len(after) > 1:
            growth = after[-1] - after[0]
            verdict = "holds" if growth <= LIMIT_MIB else "fails"
            print(f"\ngrowth after the first round: {growth:.1f} MiB (limit {LIMIT_MIB:g} MiB): {verdict}")
    except harness.Failure as failure:
        session.save_failure(str(failure))
        print(f"churn stopped: {failure}\nlogs, screenshot and tree in {session.folder}", file=sys.stderr)
        return 1
    finally:
        session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
