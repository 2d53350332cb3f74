#!/usr/bin/env python3
"""The driver package's revive-queues on a private scheduler.

A queue of this driver whose filter is missing (the package removed) keeps
each job sent to it stopped and shows idle with cups-missing-filter-warning.
Checked: the script names this driver's queues by their PPD's filter and no
other; with QVFilter back, it makes the scheduler take the queue up again and
the stopped job prints, framed in PJL; another driver's queue with a missing
filter stays as it was, its job stopped; a second run changes nothing; without
a scheduler it does nothing and succeeds.

    revive-queues-test.py --script REVIVE-QUEUES --filter QVFILTER --ppd PPD \
        --fixtures FOLDER
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import private_cupsd  # noqa: E402
from private_cupsd import find_program  # noqa: E402

SKIP = 77
STOP_TIMEOUT = 60.0


def lpstat(cups, *args):
    return subprocess.run([find_program("lpstat"), *args], env=cups.env, capture_output=True,
                          text=True).stdout


def alerts(cups, queue):
    match = re.search(r"Alerts:\s*(.*)", lpstat(cups, "-l", "-p", queue))
    return match.group(1).split() if match else []


def submit(cups, queue, document):
    result = subprocess.run([find_program("lp"), "-d", queue, document], env=cups.env,
                            capture_output=True, text=True, check=True)
    return int(re.search(r"request id is \S+-(\d+)", result.stdout).group(1))


def wait_stopped(cups, job):
    deadline = time.monotonic() + STOP_TIMEOUT
    while f"[Job {job}] Stopping job" not in cups.log_text():
        if time.monotonic() > deadline:
            raise AssertionError(f"job {job} did not stop:\n{cups.log_text(job)}")
        time.sleep(0.1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--filter", required=True)
    parser.add_argument("--ppd", required=True)
    parser.add_argument("--fixtures", required=True)
    args = parser.parse_args()
    missing = private_cupsd.missing_programs()
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    document = os.path.join(args.fixtures, "one-page-job.ps")

    def revive(cups, *extra):
        result = subprocess.run([args.script, *extra], env=cups.env, capture_output=True,
                                text=True, timeout=120)
        assert result.returncode == 0, result.stdout + result.stderr
        return result.stdout

    # The scheduler runs without QVFilter, as after the package's removal.
    with private_cupsd.PrivateScheduler([]) as cups:
        cups.add_queue("office", args.ppd)
        cups.add_queue("compact", os.path.join(args.fixtures, "TALVERIN-750-compact.ppd"))
        cups.add_queue("other", os.path.join(args.fixtures, "other-driver.ppd"))

        # 1. The choice: the queues whose PPD runs QVFilter.
        listed = revive(cups, "--list").split()
        assert sorted(listed) == ["compact", "office"], listed

        # 2. Jobs stop for the missing filters; the queues show idle, flagged.
        ours, theirs = submit(cups, "office", document), submit(cups, "other", document)
        wait_stopped(cups, ours)
        wait_stopped(cups, theirs)
        for queue in ("office", "other"):
            assert "cups-missing-filter-warning" in alerts(cups, queue), \
                lpstat(cups, "-l", "-p", queue)
        assert not cups.device_data("office")

        # 3. QVFilter back, then the script: this driver's job prints.
        cups._install("filter/QVFilter",
                      lambda target: shutil.copyfile(args.filter, target))
        said = revive(cups)
        assert "office prints again" in said and "other" not in said, said
        cups.wait_for(ours)
        data = cups.device_data("office")
        assert data.startswith(b"\x1b%-12345X@PJL JOB") and b"%!PS" in data, data[:200]
        assert b"@PJL EOJ" in data, data[-200:]
        assert "cups-missing-filter-warning" not in alerts(cups, "office")

        # 4. The other driver's queue and job are as they were.
        assert "cups-missing-filter-warning" in alerts(cups, "other")
        assert theirs in cups.jobs("other", "not-completed"), lpstat(cups, "-W", "all", "-o")
        assert "[Job %d] Job completed" % theirs not in cups.log_text()

        # 5. A second run finds nothing to do and prints nothing twice.
        again = revive(cups)
        assert again == "", again
        time.sleep(2)
        assert cups.device_data("office") == data

    # 6. No scheduler: nothing to do, and success.
    class NoScheduler:
        env = dict(os.environ, CUPS_SERVER="/nonexistent/qv-cups.sock")
    assert revive(NoScheduler) == ""
    print("ok: the driver's stopped queues print again, other queues are left alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
