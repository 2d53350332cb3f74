#!/usr/bin/env python3
"""Repeats the output of the failed tests of a ctest log (--output-on-failure).

ctest writes a failed test's output right after its result line, in the
middle of the run; this prints it again, the last lines of each test, so it
is in the end of the log too.

    scripts/failed-test-output.py build/ctest-output.log [--lines N]
"""

import argparse
import re
import sys

RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+): (\S+) \.*\s*(.*)$")
START = re.compile(r"^\s+Start\s+\d+: ")
SUMMARY = re.compile(r"^\d+% tests passed")


def failed_outputs(lines):
    """(test name, result text, output lines) of each test that did not pass."""
    found, current = [], None
    for line in lines:
        result = RESULT.match(line)
        if result or START.match(line) or SUMMARY.match(line):
            current = None
        if result and "Passed" not in result.group(3) and "Skipped" not in result.group(3):
            current = (result.group(2), result.group(3).strip(" *"), [])
            found.append(current)
        elif current is not None:
            current[2].append(line)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log")
    parser.add_argument("--lines", type=int, default=150, help="lines kept of each test")
    args = parser.parse_args()
    with open(args.log, errors="replace") as f:
        lines = f.read().splitlines()
    for name, result, output in failed_outputs(lines):
        print(f"==== {name}: {result} (the last {args.lines} lines of its output) ====")
        print("\n".join(output[-args.lines:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
