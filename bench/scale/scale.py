#!/usr/bin/env python3
"""The store at the size of real catalogues: for each size, both reference
daemons serve that many generated apps on a machine used for years (2,000
installed, 300 updates; see the daemon's --generate and --long-used), and
the real store is driven as a person drives it, through its accessibility
tree and real key presses, with the end-to-end tests' harness:

  - a search matching half of the catalogue (the keyword "evergreen"), then one
    matching 1 % ("handpicked"): time from Enter to the first screenful of cards
    drawn, the longest main-loop stall while the results arrive, and for the
    half also while Page Down is held from the first card and End pressed, and
    while the mouse wheel is turned back up over the cards, with the main
    thread's CPU in the longest and the median frame meanwhile; resident
    memory before and after;
  - a category (Utility, 5,000 apps at 60,000) opened from its tile;
  - the library: time to its lists drawn, the longest stall while a filter is
    typed key by key and deleted, while it is sorted by size, and while the
    Down key walks down its rows, with the frames meanwhile.

Each time stands against a floor measured in the same run against the same
daemons: the core's merged query without a window (bench-scale-floor), which
is what the daemons take to answer plus decoding and merging their replies.
The store tells its moments on STORE_TIMING_FD (cards drawn, lists drawn) and,
with STORE_LOOP_PROBE set, every stall over 10 ms and every frame's CPU time
(src/app/loop_probe.hpp). Stalls are given as wall time and, in brackets, the
main thread's CPU time in them: a loaded machine inflates the first, hardly
the second.

    scripts/in-env bench/scale/run [--sizes 1000,10000,60000] [--runs N]
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

from gi.repository import GLib

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "bench" / "startup"))
import harness  # noqa: E402
import processes  # noqa: E402
from measure import resident_mib  # noqa: E402

BUILD = Path(os.environ.get("BUILD_ROOT", REPO / "build" / "default"))
FLOOR = BUILD / "bench" / "bench-scale-floor"
HALF, ONE_PERCENT, CATEGORY = "evergreen", "handpicked", "Utility"
# A word no app has.
NONE = "zzqx"
# The category's tile shows its name as people read it.
CATEGORY_TILE = "Utilities"
# Targets, as ratios and limits of one run.
FIRST_SCREENFUL_RATIO = 1.5
STALL_MS = 50
FRAME_CPU_MS = 16
KIB_PER_RESULT = 2
# Pages scrolled through before the jump to the end.
PAGES = 150
# Turns of the mouse wheel back up from the end (fewer for short lists).
WHEEL_TURNS = 600
# Rows of the library walked down with the Down key.
ROWS_WALKED = 40


class Marks:
    """The lines the store writes on its timing descriptor, each with the
    time it arrived."""

    def __init__(self, read_end):
        self._lines = []
        self._lock = threading.Lock()
        self._fd = read_end
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while chunk := os.read(self._fd, 65536):
            now = time.monotonic()
            pending += chunk
            *lines, pending = pending.split(b"\n")
            with self._lock:
                self._lines.extend((now, line.decode()) for line in lines)

    def between(self, began, ended=float("inf")):
        with self._lock:
            return [(t, line.split()) for t, line in self._lines if began <= t <= ended]

    def first(self, session, name, after, what):
        """The time of the first mark name after the moment after."""
        def seen():
            return next((t for t, words in self.between(after) if words[0] == name), None)
        return session.wait(seen, what, timeout=120)

    def quiet(self, session, after, seconds=0.5):
        """Waits until the main loop has run for a while without a stall, and
        gives that moment."""
        def calm():
            now = time.monotonic()
            stalls = [t for t, words in self.between(after) if words[0] == "stall"]
            last = max(stalls, default=after)
            return now if now - last >= seconds else None
        return session.wait(calm, "the store to settle", timeout=120)

    def longest_stall(self, began, ended):
        """(wall ms, CPU ms) of the longest stall that ended in the span; 0 when none was over 10 ms."""
        stalls = [(float(w[1]), float(w[2])) for _, w in self.between(began, ended) if w[0] == "stall"]
        return max(stalls, default=(0.0, 0.0))

    def frames(self, began, ended):
        """Each frame's main-thread CPU ms, with what its phases took: (ms, {phase: ms})."""
        return [(float(w[1]), {phase: float(ms) for phase, ms in zip(w[2::2], w[3::2])})
                for _, w in self.between(began, ended) if w[0] == "frame"]


def heap_in_use_mib(session, pid):
    """The bytes malloc holds in use, as the store reports them on SIGUSR1
    (src/app/heap_report.hpp): what results cost, without the freed memory
    the allocator keeps."""
    path = Path(session.env["STORE_HEAP_REPORT"])
    path.unlink(missing_ok=True)
    os.kill(pid, signal.SIGUSR1)
    session.wait(path.exists, "the store's heap report")
    report = dict(line.split() for line in path.read_text().splitlines())
    return int(report["in-use"]) / 2**20


def floor(session, *args, runs):
    """Median ms and count of the core's query without a window."""
    done = subprocess.run([str(FLOOR), *args, str(runs)], env=session.env, capture_output=True, text=True,
                          timeout=600, check=True)
    answer = json.loads(done.stdout)
    return statistics.median(answer["ms"]), answer


def search(session, window, marks, text, cards=True):
    """Types text into the search entry and presses Enter; gives the moment
    of Enter, of the first screenful drawn and of the last card in the grid
    (without cards: once the page says nothing matched)."""
    if not window.has("entry", "Search packages..."):
        session.press("<Control>f")
    entry = window.find("entry", "Search packages...")
    if not entry.focused:
        try:
            entry.accessible.queryComponent().grabFocus()
        except GLib.Error:  # refused while the focus is on a card: a click takes it
            click_middle(entry)
    session.wait(lambda: entry.focused, "the keyboard focus in the search entry")
    session.press("<Control>a")
    session.type(text)
    session.wait(lambda: entry.text == text, "the typed query")
    began = time.monotonic()
    session.press("Return")
    if not cards:
        window.find("label", "No matches", timeout=60)
        return began, None, None
    drawn = marks.first(session, "cards-drawn", began, f"the first cards of {text!r}")
    complete = marks.first(session, "cards-complete", began, f"every card of {text!r} in the grid")
    return began, drawn, complete


def scroll_to_end(session, window, marks):
    """Pages down through the results from the first card, as a person holding
    Page Down does, then jumps to the end; gives (began, ended)."""
    cells = window.find_all("table cell")
    for _ in range(4):
        if any(cell.focused for cell in cells):
            break
        session.press("Tab")
    session.wait(lambda: any(cell.focused for cell in cells), "the keyboard focus on a card")
    began = time.monotonic()
    for _ in range(PAGES):
        session.press("Page_Down")
        # A key's repeat rate: a page a frame.
        time.sleep(1 / 60)
    session.press("End")
    ended = marks.quiet(session, time.monotonic())
    return began, ended


def turn_wheel_up(session, window, marks, turns):
    """Turns the mouse wheel over the results, up from the end, a turn a
    frame as a person spinning it does; gives (began, ended)."""
    grid = window.find("table")
    began = time.monotonic()
    for _ in range(turns):
        session.turn_wheel(grid, down=False)
        time.sleep(1 / 60)
    return began, marks.quiet(session, time.monotonic())


def frame_figures(row, key, marks, began, ended):
    """The longest frame's CPU and phases, and the median frame's, under key."""
    frames = sorted(marks.frames(began, ended), key=lambda frame: frame[0])
    row[f"{key}_frame"], row[f"{key}_frame_phases"] = frames[-1] if frames else (0.0, {})
    row[f"{key}_frame_median"] = statistics.median(ms for ms, _ in frames) if frames else 0.0


def click_middle(node):
    import pyatspi
    box = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def measure_library(session, window, marks, row):
    """The library's lists drawn, a filter typed and sorting; with 2,000 rows
    built, finding things in the accessibility tree is slow and may time out:
    what could not be measured is left out of the table, with a note."""
    try:
        measure_library_steps(session, window, marks, row)
    except (harness.Failure, GLib.Error) as failure:
        row["library_note"] = str(failure).splitlines()[0]


def measure_library_steps(session, window, marks, row):
    tab = window.find("page tab", "Library")
    began = time.monotonic()
    # A pointer's click, as a person's: the accessible action would hold the
    # button pressed for a quarter of a second first, as a key press does.
    session.click_mouse_button(tab, 1)
    drawn = max(marks.first(session, "installed-drawn", began, "the installed list drawn"),
                marks.first(session, "updates-drawn", began, "the updates drawn"))
    settled = marks.quiet(session, drawn)
    row["library_first"] = (drawn - began) * 1000
    row["library_stall"] = marks.longest_stall(began, settled)
    session.press("<Control>f")
    entry = window.find("entry", "Search your library...", timeout=60)
    session.wait(lambda: entry.focused, "the keyboard focus in the library's filter")
    began = time.monotonic()
    for key in ["l", "u", "m", "BackSpace", "BackSpace", "BackSpace"]:
        session.press(key)
        time.sleep(0.15)  # a person's typing
    settled = marks.quiet(session, time.monotonic())
    row["filter_stall"] = marks.longest_stall(began, settled)
    # Sorting by size through the Sort menu, from the keyboard as the end-to-end tests pick it.
    session.press("Escape")
    # The installed apps' heading is a row of the list, below the 300 updates:
    # scrolled to as a person would.
    sort = session.scroll_to(window.find("list"), "toggle button", "Sort", timeout=120)
    sort.click()
    # The popover is the menu button's: looking there spares a walk over every row.
    menu = harness.Node(sort.accessible.parent)
    try:
        by_name = menu.find("radio button", "Name", timeout=10)
    except harness.Failure:
        session.press("space")
        by_name = menu.find("radio button", "Name", timeout=20)
    session.wait(lambda: by_name.focused, "the focus on Name")
    session.press("Down")
    by_size = menu.find("radio button", "Size", timeout=20)
    session.wait(lambda: by_size.focused, "the focus on Size")
    marks.quiet(session, time.monotonic())
    began = time.monotonic()
    session.press("space")
    settled = marks.quiet(session, began + 0.3)
    row["sort_stall"] = marks.longest_stall(began, settled)
    # Down through the rows from the installed apps' heading, as a person
    # reading the list with the keyboard does.
    session.press("Escape")
    marks.quiet(session, time.monotonic())
    began = time.monotonic()
    for _ in range(ROWS_WALKED):
        session.press("Down")
        time.sleep(1 / 20)
    ended = marks.quiet(session, time.monotonic())
    row["walk_stall"] = marks.longest_stall(began, ended)
    frame_figures(row, "walk", marks, began, ended)
    session.screenshot("walked")  # to see the focus moved down the rows


def measure_size(size, runs, folder):
    processes.become_subreaper()
    session = harness.Session(folder, store=str(BUILD / "src" / "app" / "marrowdale-store"),
                              demod=str(BUILD / "src" / "demod" / "marrowdale-store-demod"))
    session.env.pop("STORE_DEBUG", None)
    session.env["STORE_LOOP_PROBE"] = "1"
    session.env["STORE_HEAP_REPORT"] = str(session.folder / "heap-report.txt")
    read_end, write_end = os.pipe()
    session.env["STORE_TIMING_FD"] = str(write_end)
    row = {"size": size}
    try:
        session.start_environment()
        generated = [f"--generate={size}", "--long-used"]
        session.start_daemons(system=generated, user=generated)
        for name, args in (("half", ("search", HALF)), ("percent", ("search", ONE_PERCENT)),
                           ("category", ("category", CATEGORY)), ("library", ("library",))):
            row[f"{name}_floor"], answer = floor(session, *args, runs=runs)
            row[f"{name}_results"] = answer["results"]
            if answer.get("held"):
                row[f"{name}_held"] = answer["held"]
        window = session.start_store(pass_fds=(write_end,), timeout=120)
        os.close(write_end)
        marks = Marks(read_end)
        window.find("table cell", CATEGORY_TILE, timeout=60)
        pid = session.application().accessible.get_process_id()
        marks.quiet(session, time.monotonic())
        row["rss_start"] = resident_mib(pid)
        row["heap_start"] = heap_in_use_mib(session, pid)

        # The few results first: what the first cards cost once (their widgets, pictures, fonts) is then
        # in the resident memory before the many.
        for name, text in (("percent", ONE_PERCENT), ("half", HALF)):
            began, drawn, complete = search(session, window, marks, text)
            settled = marks.quiet(session, complete)
            row[f"{name}_first"] = (drawn - began) * 1000
            row[f"{name}_stall"] = marks.longest_stall(began, settled)
            row[f"{name}_rss"] = resident_mib(pid)
            row[f"{name}_heap"] = heap_in_use_mib(session, pid)
            if name == "half":
                began, ended = scroll_to_end(session, window, marks)
                row["scroll_stall"] = marks.longest_stall(began, ended)
                frame_figures(row, "scroll", marks, began, ended)
                session.screenshot("scrolled")  # to see that the end was reached
                row["wheel_turns"] = min(WHEEL_TURNS, row["half_results"])
                began, ended = turn_wheel_up(session, window, marks, row["wheel_turns"])
                row["wheel_stall"] = marks.longest_stall(began, ended)
                frame_figures(row, "wheel", marks, began, ended)

        # Nothing found: the grid lets the long list go, and what stays is not held for the results.
        search(session, window, marks, NONE, cards=False)
        marks.quiet(session, time.monotonic())
        row["none_heap"] = heap_in_use_mib(session, pid)

        # Closing the search bar returns to the category tiles.
        session.press("<Control>f")
        tile = window.find("table cell", CATEGORY_TILE)
        began = time.monotonic()
        click_middle(tile)
        drawn = marks.first(session, "cards-drawn", began, "the category's first cards")
        settled = marks.quiet(session, marks.first(session, "cards-complete", began, "the category's cards"))
        row["category_first"] = (drawn - began) * 1000
        row["category_stall"] = marks.longest_stall(began, settled)
        session.press("Escape")

        measure_library(session, window, marks, row)
    except harness.Failure as failure:
        session.save_failure(str(failure))
        print(f"size {size}: stopped: {failure}\nlogs, screenshot and tree in {session.folder}", file=sys.stderr)
        row["failed"] = str(failure)
    finally:
        if "marks" in locals():
            (session.folder / "marks.txt").write_text("".join(f"{t:.4f} {' '.join(w)}\n" for t, w in marks.between(0)))
        session.close()
    return row


def stall_text(stall):
    wall, cpu = stall
    return f"{wall:.0f} ({cpu:.0f})" if wall else "< 10"


def frame_text(row, key):
    """The longest frame's CPU, what its phases took of it, and the median frame's."""
    phases = ", ".join(f"{phase} {ms:.0f}" for phase, ms in row.get(f"{key}_frame_phases", {}).items() if ms >= 1)
    text = f"{row[f'{key}_frame']:.1f}" + (f" ({phases})" if phases else "")
    if f"{key}_frame_median" in row:
        text += f"; median {row[f'{key}_frame_median']:.1f}"
    return text


def verdict(ratio=None, stall=None, frame=None):
    """'yes', or 'no' with the targets missed."""
    missed = []
    if ratio is not None and ratio > FIRST_SCREENFUL_RATIO:
        missed.append("time")
    if stall is not None and stall[0] > STALL_MS:
        missed.append("stall")
    if frame is not None and frame > FRAME_CPU_MS:
        missed.append("frame")
    return "yes" if not missed else "no: " + ", ".join(missed)


def table_lines(row):
    """(what, results, floor, store, stall, frame CPU, memory, target met) for each line of a size."""
    if "failed" in row:
        return [(f"failed: {row['failed']}", "", "", "", "", "", "", "")]
    lines = []
    before, heap_before = row["rss_start"], row["heap_start"]
    for name, what in (("percent", f"search '{ONE_PERCENT}' (1 %)"), ("half", f"search '{HALF}' (half)")):
        after, heap_after = row[f"{name}_rss"], row[f"{name}_heap"]
        ratio = row[f"{name}_first"] / row[f"{name}_floor"]
        memory = f"{before:.0f} → {after:.0f} ({heap_before:.1f} → {heap_after:.1f})"
        lines.append((what, f"{row[f'{name}_results']:,}", f"{row[f'{name}_floor']:.0f}",
                      f"{row[f'{name}_first']:.0f} ({ratio:.2f}×)", stall_text(row[f"{name}_stall"]), "", memory,
                      verdict(ratio, row[f"{name}_stall"])))
        before, heap_before = after, heap_after
    lines.append(("scrolling to the end", "", "", "", stall_text(row["scroll_stall"]), frame_text(row, "scroll"), "",
                  verdict(stall=row["scroll_stall"], frame=row["scroll_frame"])))
    if "wheel_stall" in row:
        lines.append((f"wheel turned up {row['wheel_turns']} times", "", "", "", stall_text(row["wheel_stall"]),
                      frame_text(row, "wheel"), "", verdict(stall=row["wheel_stall"], frame=row["wheel_frame"])))
    ratio = row["category_first"] / row["category_floor"]
    lines.append((f"category {CATEGORY}", f"{row['category_results']:,}", f"{row['category_floor']:.0f}",
                  f"{row['category_first']:.0f} ({ratio:.2f}×)", stall_text(row["category_stall"]), "", "",
                  verdict(ratio, row["category_stall"])))
    if "library_first" in row:
        ratio = row["library_first"] / row["library_floor"]
        lines.append(("library drawn", f"{row['library_results']:,}", f"{row['library_floor']:.0f}",
                      f"{row['library_first']:.0f} ({ratio:.2f}×)", stall_text(row["library_stall"]), "", "",
                      verdict(ratio, row["library_stall"])))
    for key, what in (("filter_stall", "library filter typed"), ("sort_stall", "library sorted")):
        if key in row:
            lines.append((what, "", "", "", stall_text(row[key]), "", "", verdict(stall=row[key])))
    if "walk_stall" in row:
        lines.append((f"library walked down {ROWS_WALKED} rows", "", "", "", stall_text(row["walk_stall"]),
                      frame_text(row, "walk"), "", verdict(stall=row["walk_stall"], frame=row["walk_frame"])))
    if "library_note" in row:
        note = row["library_note"].split(". ")[0]
        lines.append((f"library: not all measured: {note}", "", "", "", "", "", "", ""))
    return lines


def memory_per_result(rows):
    """KiB a result held adds, between the smallest and each larger size: the
    half search's memory after it, less the smallest size's, over the results
    added. The cards built (a screenful's surroundings) are the same at
    every size, so only the results remain: (resident, malloc in use)."""
    measured = [row for row in rows if "failed" not in row]
    if len(measured) < 2:
        return []
    base = measured[0]
    slopes = []
    for row in measured[1:]:
        added = row["half_results"] - base["half_results"]
        slopes.append((base["size"], row["size"], added, (row["half_rss"] - base["half_rss"]) * 1024 / added,
                       (row["half_heap"] - base["half_heap"]) * 1024 / added))
    return slopes


def growth_lines(rows):
    """How each time grows from the smallest size to the largest, beside how
    the work (the results) grows."""
    measured = [row for row in rows if "failed" not in row]
    if len(measured) < 2:
        return []
    small, large = measured[0], measured[-1]
    lines = []
    for name, what in (("percent", "search (1 %)"), ("half", "search (half)"), ("category", "category"),
                       ("library", "library")):
        if f"{name}_first" not in small or f"{name}_first" not in large:
            continue
        lines.append(f"- {what}: results ×{large[f'{name}_results'] / small[f'{name}_results']:.0f}, "
                     f"floor ×{large[f'{name}_floor'] / small[f'{name}_floor']:.1f}, "
                     f"store ×{large[f'{name}_first'] / small[f'{name}_first']:.1f}")
    return lines


def print_table(rows, load):
    print(f"\nload average at the start: {load}; times in ms (the floor: median of its runs; the store: one run), "
          f"store = time to the first screenful drawn (× the floor)")
    print("stall: the longest main-loop stall, wall ms (main-thread CPU ms in it), '< 10' when none over 10 ms; "
          "frame CPU: the longest frame's main-thread ms (what its phases took), and the median frame's; "
          "memory: resident MiB before → after (malloc in use)\n")
    print("| packages | what | results | floor | store | longest stall | longest frame CPU | memory | target met |")
    print("|---|---|---:|---:|---:|---:|---:|---|---|")
    for row in rows:
        for line in table_lines(row):
            print(f"| {row['size']:,} | " + " | ".join(line) + " |")
    slopes = memory_per_result(rows)
    if slopes:
        print("\nmemory a result held adds (half search, against the smallest size):")
    for small, large, added, resident, heap in slopes:
        met = "yes" if resident <= KIB_PER_RESULT else "no"
        print(f"- {small:,} → {large:,} packages ({added:,} results more): {resident:.2f} KiB resident, "
              f"{heap:.2f} KiB in use; target met: {met}")
    # At the largest size the results outweigh the cards built, which go with them.
    largest = next((row for row in reversed(rows) if "none_heap" in row), None)
    if largest:
        freed = (largest["half_heap"] - largest["none_heap"]) * 1024 / largest["half_results"]
        print(f"- {largest['size']:,} packages: a search nothing matches then frees {freed:.2f} KiB in use per "
              f"result of the half; {largest['none_heap'] - largest['heap_start']:.1f} MiB stay beyond what the "
              f"store held before its first search")
    largest = next((row for row in reversed(rows) if "half_held" in row), None)
    if largest:
        held = largest["half_held"]
        print(f"- of which the hit itself, without a window ({largest['size']:,} packages): "
              f"{held['as_handed'] / 1024:.2f} KiB as the core hands it over, "
              f"{held['kept_for_cards'] / 1024:.2f} KiB as the window keeps it for its cards "
              f"({held['record_size']} bytes of it the record's own members)")
    growth = growth_lines(rows)
    if growth:
        print(f"\ngrowth {rows[0]['size']:,} → {rows[-1]['size']:,} packages:")
        print("\n".join(growth))
    print(f"\ntargets: store ≤ {FIRST_SCREENFUL_RATIO} × floor; no stall over {STALL_MS} ms; "
          f"frames under {FRAME_CPU_MS} ms of main-thread CPU; ≤ {KIB_PER_RESULT} KiB resident per result held")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="1000,10000,60000", help="catalogue sizes, comma-separated")
    parser.add_argument("--runs", type=int, default=3, help="runs of each floor query (default 3)")
    parser.add_argument("--json", metavar="FILE", help="also write the measurements to FILE")
    parser.add_argument("--table", metavar="FILE", help="print the table of the measurements --json wrote")
    parser.add_argument("--one-size", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.table:
        print_table(json.loads(Path(args.table).read_text()), "not measured: the table of an earlier run")
        return 0
    if args.one_size:
        print(json.dumps(measure_size(args.one_size, args.runs, BUILD / "bench-scale" / str(args.one_size))))
        return 0
    load = " ".join(Path("/proc/loadavg").read_text().split()[:3])
    rows = []
    for size in (int(s) for s in args.sizes.split(",")):
        # A process per size: the accessibility library keeps the bus it met first.
        done = subprocess.run([sys.executable, __file__, "--one-size", str(size), "--runs", str(args.runs)],
                              stdout=subprocess.PIPE, text=True)
        rows.append(json.loads(done.stdout.splitlines()[-1]) if done.stdout.strip() else
                    {"size": size, "failed": f"the measuring process ended with status {done.returncode}"})
        print(json.dumps(rows[-1]), flush=True)
    print_table(rows, load)
    if args.json:
        Path(args.json).write_text(json.dumps(rows, indent=1) + "\n")
    return 1 if any("failed" in row for row in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
