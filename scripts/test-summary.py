#!/usr/bin/env python3
"""Counts the tests of the given Meson build directories' last runs and prints
"N passed, N failed[, N skipped]". A gtest program counts once per case, a
TAP program (the end-to-end scenarios) once per result it reports, any other
test once. A program that failed without a failing case (a crash, a
timeout, a sanitizer report at exit) counts as one failure. Exits 1 when
anything failed or nothing ran."""
import json
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

BAD = {"FAIL", "TIMEOUT", "ERROR", "UNEXPECTEDPASS"}
passed = failed = skipped = 0
failures = []

for build in sys.argv[1:]:
    logs = Path(build) / "meson-logs"
    junit, results = logs / "testlog.junit.xml", logs / "testlog.json"
    if not junit.exists() or not results.exists():
        continue
    failing_suites = set()
    for suite in ET.parse(junit).getroot().iter("testsuite"):
        for case in suite.iter("testcase"):
            name = f"{case.get('classname')}.{case.get('name')}"
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
                failures.append(f"{build}: {name}")
                failing_suites.add(suite.get("name"))
            elif case.find("skipped") is not None:
                skipped += 1
            else:
                passed += 1
    for line in results.read_text().splitlines():
        test = json.loads(line)
        if test["result"] in BAD and not any(test["name"] in s for s in failing_suites):
            failed += 1
            failures.append(f"{build}: {test['name']} ({test['result'].lower()})")

for name in failures:
    print(f"FAILED {name}")
line = f"{passed} passed, {failed} failed"
if skipped:
    line += f", {skipped} skipped"
print(line)
sys.exit(1 if failed or passed == 0 else 0)
