"""Keeping track of every process a scenario starts, so that none outlives it.

Each test process is a child subreaper: a process whose parent ends (such as
the accessibility bus a launcher started) becomes its child rather than
init's, so descendants() sees everything it started, however deep. Direct
children also die with the test process itself (PR_SET_PDEATHSIG)."""

import ctypes
import os
import select
import signal
import time
from pathlib import Path

from waits import Budget, Failure

_libc = ctypes.CDLL(None, use_errno=True)
_libc.prctl.argtypes = [ctypes.c_int] + [ctypes.c_ulong] * 4
_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def die_with_parent():
    """For preexec_fn: the child is killed when the process that started it ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def descendants():
    """The running processes below this one, as {pid: command name}."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        # "PID (NAME) STATE PPID ...", where NAME may hold spaces and parentheses.
        name, fields = stat[stat.index("(") + 1 : stat.rindex(")")], stat[stat.rindex(")") + 2 :].split()
        if fields[0] != "Z":  # a zombie has ended already
            parents[int(entry)], names[int(entry)] = int(fields[1]), name
    found, todo = {}, [os.getpid()]
    while todo:
        parent = todo.pop()
        for child, its_parent in parents.items():
            if its_parent == parent and child not in found:
                found[child] = names[child]
                todo.append(child)
    return found


def _reap():
    try:
        while os.waitpid(-1, os.WNOHANG)[0] != 0:
            pass
    except ChildProcessError:
        pass


def end_descendants(grace=3):
    """Ends every process below this one: SIGTERM, then SIGKILL to those still
    running after grace seconds. Gives the names of the ones it found."""
    _reap()
    found = descendants()
    for signum in (signal.SIGTERM, signal.SIGKILL):
        for pid in descendants():
            try:
                os.kill(pid, signum)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while descendants() and time.monotonic() < deadline:
            _reap()
            time.sleep(0.02)
        _reap()
    return sorted(found.values())


def read_line(fd, what, log, timeout):
    """The line a starting process writes to fd to say it is ready (Xvfb may
    write it in two pieces); closes fd. A process that ends first, or takes
    longer than a budget of timeout seconds, fails with its standard error."""
    data, budget = b"", Budget(timeout)
    try:
        while not data.endswith(b"\n"):
            if budget.spent():
                raise Failure(f"{what} was not ready within {budget.describe()}; its standard error:\n{tail(log)}")
            if select.select([fd], [], [], budget.left())[0]:
                chunk = os.read(fd, 256)
                if not chunk:
                    raise Failure(f"{what} did not start; its standard error:\n{tail(log)}")
                data += chunk
    finally:
        os.close(fd)
    return data.decode().strip()


def tail(path, lines=30):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return "(nothing)"
