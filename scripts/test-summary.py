#!/usr/bin/env python3
"""Counts the test cases of the given Meson build directories' last runs and
prints "N passed, N failed[, N skipped]". A gtest program counts once per case;
any other test counts once. Exits 1 when a test failed or nothing ran."""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

passed = failed = skipped = 0
failures = []
for build in sys.argv[1:]:
    log = Path(build) / "meson-logs" / "testlog.junit.xml"
    if not log.exists():
        continue
    for case in ET.parse(log).getroot().iter("testcase"):
        name = f"{build}: {case.get('classname')}.{case.get('name')}"
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
            failures.append(name)
        elif case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1

for name in failures:
    print(f"FAILED {name}")
line = f"{passed} passed, {failed} failed"
if skipped:
    line += f", {skipped} skipped"
print(line)
sys.exit(1 if failed or passed == 0 else 0)
