#!/usr/bin/env python3
"""The budgets of the end-to-end waits: what counts against them on a loaded
machine, and where they end however loaded it is."""

import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import waits  # noqa: E402


class Machine:
    """A clock and the run-queue waits of some processes, moved by hand."""

    def __init__(self):
        self.now = 100.0
        self.queued = {}

    def budget(self, seconds):
        return waits.Budget(seconds, now=lambda: self.now, queued=self.queued.get, pids=lambda: list(self.queued))


class BudgetTest(unittest.TestCase):
    def test_what_counts(self):
        # (seconds on the clock, each process's run-queue wait meanwhile, spent?)
        cases = [
            (9.9, {}, False),
            (10.1, {}, True),
            (15, {"store": 0.1, "xvfb": 0.2}, True),
            (15, {"store": 6, "xvfb": 2}, False),  # the store waited most: load counted once
            (16.1, {"store": 6, "xvfb": 2}, True),
            (59, {"store": 58}, False),
            (60.1, {"store": 60}, True),  # a hang fails however loaded the machine is
        ]
        for elapsed, waited, spent in cases:
            with self.subTest(elapsed=elapsed, waited=waited):
                machine = Machine()
                machine.queued = {"store": 50.0, "xvfb": 7.0}  # before the wait: not counted
                budget = machine.budget(10)
                machine.now += elapsed
                for name, more in waited.items():
                    machine.queued[name] += more
                self.assertEqual(budget.spent(), spent)

    def test_a_process_started_during_the_budget_counts_its_whole_wait(self):
        machine = Machine()
        budget = machine.budget(10)
        machine.now += 14
        machine.queued["store"] = 5.0
        self.assertFalse(budget.spent())
        self.assertAlmostEqual(budget.left(), 1)

    def test_a_process_that_ended_no_longer_counts(self):
        machine = Machine()
        machine.queued = {"store": 0.0}
        budget = machine.budget(10)
        machine.now += 12
        machine.queued["store"] = None
        self.assertTrue(budget.spent())

    def test_this_process_is_read_from_the_kernel(self):
        queued = waits.queued_seconds(os.getpid())
        self.assertIsNotNone(queued)
        self.assertGreaterEqual(queued, 0)
        self.assertIsNone(waits.queued_seconds(2**22 + 1))  # above any pid

    def test_wait_gives_the_condition_and_fails_with_what_it_waited_for(self):
        self.assertEqual(waits.wait(lambda: 42, "the answer"), 42)
        with self.assertRaisesRegex(waits.Failure, r"waited 0\.1 s for nothing"):
            waits.wait(lambda: False, "nothing", timeout=0.1)
        with self.assertRaisesRegex(waits.Failure, "it did not hold"):
            waits.stays(lambda: False, "it")


if __name__ == "__main__":
    unittest.main()
