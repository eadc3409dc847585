#!/usr/bin/env python3
"""Writes tests/ctest_costs.txt from the output of a test run.

    python3 scripts/test-costs.py <ctest output> [build folder]

The output is what `bash scripts/test.sh` printed (CTest's "Passed ... sec"
lines). Every suite gets a line of its own: its time, or its share of the
shared test it ran in. cmake/test_suites.cmake groups the small suites by
those lines alone, so the grouping does not change with the lines of the
shared tests, which CTest reads to start the longest first: with a build
folder, those are written for the tests it now declares (`ctest -N`), each
the sum of its suites' times.
"""
import re
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent.parent
costs_file = here / "tests" / "ctest_costs.txt"
passed = re.compile(r"Test +#\d+: (\S+) \.+\s+Passed\s+([\d.]+) sec")

suite = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = passed.search(line)
    if not m:
        continue
    members = m.group(1).split("+")
    for name in members:
        suite[name] = max(suite.get(name, 0.0), float(m.group(2)) / len(members))


def write(extra):
    with open(costs_file, "w", encoding="utf-8") as out:
        for name in sorted(set(suite) | set(extra)):
            out.write("%s 1 %.3f\n" % (name, extra.get(name, suite.get(name, 0.0))))
        out.write("---\n")


write({})
if len(sys.argv) > 2:
    # Declaring the tests reads the file just written, so the groups are final.
    listing = subprocess.run(["ctest", "-N"], cwd=sys.argv[2], check=True, capture_output=True, text=True).stdout
    shared = {}
    for line in listing.splitlines():
        m = re.match(r"\s*Test\s+#\d+: (\S+)$", line)
        if m and "+" in m.group(1):
            shared[m.group(1)] = sum(suite.get(name, 0.5) for name in m.group(1).split("+"))
    write(shared)
