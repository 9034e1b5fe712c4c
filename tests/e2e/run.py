#!/usr/bin/env python3
"""Runs the scenarios of one end-to-end test file and reports them in TAP,
one test each, so that `meson test` counts every scenario:

    tests/e2e/run.py tests/e2e/test_window.py [SCENARIO ...]

Each scenario runs in a child process of its own (its own screen, buses,
daemons and store; see harness.py), bounded by its timeout (a budget that
time spent waiting for a processor stretches; see waits.py), so that one
failing or hanging scenario does not hide the others. After each one this
runner looks for processes of the scenario still running below it: any found
fail the scenario and are ended. Without arguments every scenario runs.

Environment (set by meson; the defaults fit a build in build/default):
  STORE_PROGRAM   the store program
  DEMOD_PROGRAM   the reference daemon
  XDND_DROP_PROGRAM  the program that ends a drag on a window (xdnd_drop.cpp)
  BUILD_ROOT      the build that test_install.py installs
  E2E_ARTEFACTS   where each scenario's folder goes (default build/e2e)
  STORE_LOCALEDIR the build's compiled translations (default build/default/po)
"""

import importlib.machinery
import math
import os
import signal
import subprocess
import sys
import time
import traceback
import types
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import harness  # noqa: E402
import processes  # noqa: E402
import waits  # noqa: E402

REPO = HERE.parent.parent
BUILD = REPO / "build" / "default"
os.environ.setdefault("XDND_DROP_PROGRAM", str(BUILD / "tests" / "e2e" / "xdnd-drop"))
os.environ.setdefault("BUILD_ROOT", str(BUILD))
# Time a timed-out scenario gets to end its processes before it is killed.
GRACE = 15


def load(path):
    """Imports a scenario file as a module named after it."""
    module = types.ModuleType(Path(path).stem)
    module.__file__ = str(path)
    importlib.machinery.SourceFileLoader(module.__name__, str(path)).exec_module(module)
    return module


def folder_of(test_file, name):
    artefacts = Path(os.environ.get("E2E_ARTEFACTS", REPO / "build" / "e2e")).resolve()
    return artefacts / Path(test_file).stem.removeprefix("test_") / name


class Interrupted(BaseException):
    pass


def run_one(test_file, name):
    """The child: one scenario in a world of its own. Exits 0 when it passed."""
    processes.become_subreaper()
    fn = next(f for f in harness.scenarios(load(test_file)) if f.__name__ == name)
    os.environ.setdefault("STORE_LOCALEDIR", str(BUILD / "po"))
    session = harness.Session(
        folder_of(test_file, name),
        store=os.environ.get("STORE_PROGRAM", str(BUILD / "src" / "app" / "marrowdale-store")),
        demod=os.environ.get("DEMOD_PROGRAM", str(BUILD / "src" / "demod" / "marrowdale-store-demod")),
    )
    # The accessibility library's own warnings go with the scenario's logs.
    with open(session.folder / "harness.log", "w") as log:
        os.dup2(log.fileno(), sys.stderr.fileno())

    def interrupt(signum, _frame):
        raise Interrupted(f"stopped by signal {signal.Signals(signum).name}")

    budget = waits.Budget(fn.e2e_timeout)

    def timed_out(_signum, _frame):
        # Time the scenario's programs spent waiting for a processor does not count.
        if not budget.spent():
            signal.alarm(math.ceil(budget.left()))
            return
        raise harness.Failure(f"the scenario took longer than its {budget.describe()}")

    signal.signal(signal.SIGTERM, interrupt)
    signal.signal(signal.SIGINT, interrupt)
    signal.signal(signal.SIGALRM, timed_out)
    signal.alarm(fn.e2e_timeout)
    message = None
    try:
        session.start_environment()
        fn(session)
    except BaseException as error:
        message = describe(error)
    signal.alarm(0)
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, signal.SIG_IGN)
    if message is not None:
        session.save_failure(message)
        print(message)
        where = session.folder.relative_to(REPO) if session.folder.is_relative_to(REPO) else session.folder
        print(f"screenshot, accessibility tree and logs in {where}/")
    session.close()
    return 0 if message is None else 1


def describe(error):
    """The error's message and where in the scenario it happened."""
    frames = [f for f in traceback.extract_tb(error.__traceback__) if Path(f.filename).name.startswith("test_")]
    where = "".join(dict.fromkeys(f"  at {Path(f.filename).name}:{f.lineno}: {f.line}\n" for f in frames))
    text = str(error) or type(error).__name__
    if not isinstance(error, (AssertionError, Interrupted)):
        text = f"{type(error).__name__}: {text}"
        if not frames:
            where = "".join(traceback.format_exception(error))
    return f"{text}\n{where}".rstrip()


def run_all(test_file, wanted):
    processes.become_subreaper()
    # Ended from outside (Ctrl-C, meson's timeout): end the scenario's processes first.
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, signal.default_int_handler)
    found = harness.scenarios(load(test_file))
    unknown = set(wanted) - {f.__name__ for f in found}
    if unknown:
        print(f"Bail out! no scenario {', '.join(sorted(unknown))} in {test_file}")
        return 1
    chosen = [f for f in found if not wanted or f.__name__ in wanted]
    print(f"1..{len(chosen)}", flush=True)
    failed = 0
    for number, fn in enumerate(chosen, 1):
        started = time.monotonic()
        # The child ends a scenario past its budget itself; this is for one that hangs.
        limit = fn.e2e_timeout * waits.STRETCH_LIMIT + GRACE
        child = subprocess.Popen([sys.executable, __file__, "--one", test_file, fn.__name__],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        notes = []
        try:
            output, _ = child.communicate(timeout=limit)
        except subprocess.TimeoutExpired:
            child.kill()
            output, _ = child.communicate()
            notes.append(f"the scenario did not end within {limit} s and was killed")
        except KeyboardInterrupt:
            child.send_signal(signal.SIGTERM)
            child.wait()
            processes.end_descendants()
            print(f"Bail out! interrupted in {fn.__name__}", flush=True)
            return 130
        left = processes.end_descendants()
        if left:
            notes.append(f"processes still running after the scenario, now ended: {', '.join(left)}")
        output = "\n".join([output.rstrip(), *notes]).strip()
        ok = child.returncode == 0 and not left
        failed += not ok
        print(f"{'ok' if ok else 'not ok'} {number} - {fn.__name__}")
        print(f"# {time.monotonic() - started:.1f} s")
        if not ok:
            # As TAP comments for the log, and plainly for meson's error output.
            for line in output.splitlines():
                print(f"# {line}")
            print(f"{fn.__name__} failed:\n{output}", file=sys.stderr)
        sys.stdout.flush()
    return 1 if failed else 0


def main(argv):
    if len(argv) >= 3 and argv[0] == "--one":
        return run_one(argv[1], argv[2])
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    return run_all(argv[0], argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
