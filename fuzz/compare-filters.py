#!/usr/bin/env python3
"""Runs two QVFilter programs on the same jobs and compares what they write.

    fuzz/compare-filters.py OLD NEW [INPUT ...]

An INPUT is a job-pass corpus file (the option string up to the first zero
byte, then the job), a folder of them, or a PostScript file (no options, and
once more with the border setting on). Without INPUTs: fuzz/corpus/job-pass,
the test jobs in tests/fixtures and the demo job. Standard output, standard
error and exit status must be the same for every job. Used to show that a
change to the job pass keeps its output byte for byte.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PPD = os.path.join(ROOT, "ppd", "TALVERIN-770.ppd")
BORDER = "com.apple.print.PrintSettings.PMBorder..b.=true"


def jobs_of(path):
    """(name, options, job bytes) for each job an input gives."""
    if os.path.isdir(path):
        for name in sorted(os.listdir(path)):
            yield from jobs_of(os.path.join(path, name))
        return
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".ps"):
        yield path, "", data
        yield path + " (borders)", BORDER, data
        return
    options, separator, job = data.partition(b"\0")
    if not separator:
        options, job = b"", data
    yield path, options.decode("latin-1"), job


def run(program, options, job):
    """What a filter writes for one job."""
    result = subprocess.run([program, "1", "user", "title \"q\"", "1", options], input=job,
                            capture_output=True, env=dict(os.environ, PPD=PPD))
    return result.returncode, result.stdout, result.stderr


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    old, new = sys.argv[1], sys.argv[2]
    inputs = sys.argv[3:] or [os.path.join(HERE, "corpus", "job-pass"),
                              os.path.join(ROOT, "tests", "fixtures", "cups"),
                              os.path.join(ROOT, "scripts", "demo", "sample-job.ps")]
    count = differ = 0
    for path in inputs:
        for name, options, job in jobs_of(path):
            count += 1
            if run(old, options, job) != run(new, options, job):
                differ += 1
                print(f"DIFFERS: {name}")
    print(f"{count} jobs, {differ} with different output")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
