"""Waiting on conditions with a budget, never for a fixed time.

A budget counts only the time the scenario's programs could run. When other
work loads the machine, they spend part of every second ready but waiting for
a processor (the run-queue wait the kernel keeps per thread in
/proc/PID/task/TID/schedstat); that time is added to the budget, so a busy
machine slows a scenario down without failing it. A wait still ends after
STRETCH_LIMIT times its budget, so a real hang fails however loaded the
machine is."""

import os
import time
from pathlib import Path

DEFAULT_TIMEOUT = 10  # seconds for one wait
STRETCH_LIMIT = 6  # no budget lasts longer than this many times itself
POLL = 0.05

# The processes whose waiting for a processor stretches the budgets: the
# harness sets it to the scenario's programs (watch); this process always counts.
_watched = list


class Failure(AssertionError):
    """An expectation of a scenario that did not hold, with a message for people."""


def watch(pids):
    """Makes budgets follow the processes pids() gives, besides this one."""
    global _watched
    _watched = pids


def queued_seconds(pid):
    """The time all threads of pid have spent ready to run but waiting for a
    processor, in seconds; None once the process is gone."""
    total = 0
    try:
        for task in Path(f"/proc/{pid}/task").iterdir():
            try:
                # "time on a processor, time waiting on a run queue, time slices", in ns.
                total += int((task / "schedstat").read_text().split()[1])
            except (OSError, IndexError, ValueError):
                continue  # a thread that just ended
    except OSError:
        return None
    return total / 1e9


class Budget:
    """A span of seconds that grows by the time the watched processes waited
    for a processor (the most any one of them waited, so load is counted once),
    and never beyond STRETCH_LIMIT times itself."""

    def __init__(self, seconds, now=time.monotonic, queued=queued_seconds, pids=None):
        self.seconds = seconds
        self._now, self._queued = now, queued
        self._pids = pids or (lambda: [os.getpid(), *_watched()])
        self._start = now()
        # Each process's queued time when the budget began; one started later
        # has waited only within the budget.
        self._before = {}
        for pid in self._pids():
            if (waited := queued(pid)) is not None:
                self._before[pid] = waited

    def _look(self):
        """The most time one watched process has waited for a processor since
        the budget began."""
        most = 0.0
        for pid in self._pids():
            if (waited := self._queued(pid)) is not None:
                most = max(most, waited - self._before.get(pid, 0.0))
        return most

    def elapsed(self):
        return self._now() - self._start

    def counted(self):
        """The time that counts against the budget: elapsed time less the
        watched processes' wait for a processor."""
        elapsed = self.elapsed()
        # Within its own length a budget cannot be spent: no need to look.
        if elapsed <= self.seconds:
            return elapsed
        return max(0.0, elapsed - self._look())

    def spent(self):
        return self.elapsed() > STRETCH_LIMIT * self.seconds or self.counted() > self.seconds

    def left(self):
        """Counted seconds left (at least a little while not spent)."""
        return max(POLL, self.seconds - self.counted())

    def describe(self):
        elapsed = self.elapsed()
        if elapsed - self.seconds < 0.5:
            return f"{self.seconds:g} s"
        return f"{self.seconds:g} s ({elapsed:.1f} s on the clock, the rest waiting for a processor)"


def wait(condition, what, timeout=DEFAULT_TIMEOUT):
    """Polls condition until it gives something true, and gives that. A
    condition that raises counts as not yet (a node may vanish while it is
    looked at), unless it raises Failure."""
    budget, last_error = Budget(timeout), None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Failure:
            raise
        except Exception as error:
            last_error = error
        if budget.spent():
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"waited {budget.describe()} for {what}{detail}")
        time.sleep(POLL)


def stays(condition, what, seconds=1):
    """Checks that condition holds throughout the next seconds, counted as a
    budget is, so a loaded machine still gives the programs that long to do
    what they should not: the one way to see that something does not happen."""
    budget = Budget(seconds)
    while not budget.spent():
        if not condition():
            raise Failure(f"{what} did not hold")
        time.sleep(POLL)
