"""Waiting on conditions with a deadline, never for a fixed time."""

import time

DEFAULT_TIMEOUT = 10  # seconds for one wait


class Failure(AssertionError):
    """An expectation of a scenario that did not hold, with a message for people."""


def wait(condition, what, timeout=DEFAULT_TIMEOUT):
    """Polls condition until it gives something true, and gives that. A
    condition that raises counts as not yet (a node may vanish while it is
    looked at), unless it raises Failure."""
    deadline, last_error = time.monotonic() + timeout, None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Failure:
            raise
        except Exception as error:
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"waited {timeout:g} s for {what}{detail}")
        time.sleep(0.05)


def stays(condition, what, seconds=1):
    """Checks that condition holds throughout the next seconds: the one way to
    see that something does not happen."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            raise Failure(f"{what} did not hold")
        time.sleep(0.05)
