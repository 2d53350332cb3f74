#!/usr/bin/env python3
"""Prints with qvprint's window on the queues of a private CUPS scheduler.

The test starts a cupsd of its own (see scripts/private_cupsd.py) with queues
for the sample PPD and runs qvprint on them under the virtual display ctest
gives it, pressing its buttons as a user would (--press).

Checked:
- the printer chooser lists the queues with their make and model, the default
  queue first, and the window starts on the default queue; a queue asked for
  that does not exist is said, and nothing goes to another queue;
- Cancel submits nothing;
- Print submits through the CUPS API and the window shows the job's progress
  up to its final state; the device gets the panels' choices;
- a refused print (the panel's alert) submits nothing and leaves the window
  with the entries as they were;
- a queue removed while the window is open makes Print report the error,
  without a crash and without a job.

Skips (exit status 77) when not run as root or when the CUPS programs are
missing.
"""

import argparse
import json
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from private_cupsd import PrivateScheduler, find_program, missing_programs  # noqa: E402

SKIP = 77
READ_WAIT = 60.0


def report(name, problems):
    """Prints one check's result; returns 1 when it failed."""
    if problems:
        print(f"FAIL: {name}")
        for p in problems:
            print("  " + p)
        return 1
    print(f"ok: {name}")
    return 0


def last_json(text):
    """The last JSON document of qvprint's standard output, or None."""
    start = text.rfind("\n{")
    try:
        return json.loads(text[start + 1 if start >= 0 else 0:])
    except ValueError:
        return None


def control(state, field):
    """A control of the state's panels, or {}."""
    for panel in (state or {}).get("panels", []):
        if field in panel["controls"]:
            return panel["controls"][field]
    return {}


class Window:
    """qvprint on the scheduler's queues."""

    def __init__(self, args, cups, work):
        self.args = args
        self.cups = cups
        self.work = work
        self.document = os.path.join(args.fixtures, "one-page-job.ps")

    def command(self, words, plugins=None, steps=None):
        """qvprint's command line, the steps written into a script."""
        command = [self.args.qvprint, "--no-syslog", "--json",
                   "--plugins", plugins or self.args.plugins]
        if steps is not None:
            script = os.path.join(self.work, "steps")
            with open(script, "w") as f:
                f.write("\n".join(steps) + "\n")
            command += ["--script", script]
        return command + words

    def env(self):
        return dict(self.cups.env, XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                    QV_CIPHER_CONFIG=self.args.cipher_config)

    def run(self, words, plugins=None, steps=None):
        """Runs qvprint; returns (status, state, stderr)."""
        result = subprocess.run(self.command(words, plugins, steps), env=self.env(),
                                capture_output=True, text=True, timeout=120)
        return result.returncode, last_json(result.stdout), result.stderr

    def check_listing(self):
        """The chooser: every queue with make and model, the default first."""
        status, state, err = self.run(["--press", "cancel"])
        problems = []
        printers = ((state or {}).get("window") or {}).get("printers", [])
        if status != 0 or not printers:
            return report("printer chooser", [f"exit status {status}: {err}"])
        if not printers[0].startswith("qv-second \u2014 TALVERIN"):
            problems.append(f"the default queue is not first with its model: {printers}")
        if not any(p.startswith("qv-office \u2014 TALVERIN") for p in printers):
            problems.append(f"qv-office is not listed with its model: {printers}")
        if state["destination"]["queueId"] != "qv-second":
            problems.append(f"the window started on {state['destination']['queueId']}, "
                            "not the default")

        # A queue asked for that is not there: said, and nothing printed elsewhere.
        before = {q: self.cups.jobs(q) for q in ("qv-office", "qv-second")}
        status, state, err = self.run(["--printer", "qv-nowhere", "--press", "print",
                                       self.document])
        shown = ((state or {}).get("window") or {}).get("status", "")
        if status != 0 or state is None or "no printer qv-nowhere" not in shown:
            problems.append(f"missing queue: exit status {status}, status {shown!r}: {err}")
        elif state["job"] is not None or any(self.cups.jobs(q) != ids
                                             for q, ids in before.items()):
            problems.append("a job went to another queue than the one asked for")
        return report("printer chooser lists the queues, the default first; a missing queue "
                      "is said", problems)

    def check_cancel_and_print(self):
        """Cancel submits nothing; Print submits and follows the job to its end."""
        problems = []
        before = self.cups.jobs("qv-office")
        status, state, err = self.run(["--printer", "qv-office", "--press", "cancel",
                                       self.document], steps=["select staplePopUp TopLeft"])
        if status != 0 or state is None or state["window"]["outcome"] != "cancelled":
            problems.append(f"cancel: exit status {status}: {err}")
        elif state["job"] is not None or self.cups.jobs("qv-office") != before:
            problems.append("Cancel submitted a job")

        status, state, err = self.run(["--printer", "qv-office", "--press", "print", "--wait",
                                       self.document], steps=["select staplePopUp TopLeft"])
        job = (state or {}).get("job") or {}
        shown = ((state or {}).get("window") or {}).get("status", "")
        if status != 0 or job.get("state") != "completed":
            problems.append(f"print: exit status {status}, job {job}: {err}")
        elif f"qv-office-{job['id']}: completed" not in shown:
            problems.append(f"the window does not show the job's end: {shown!r}")
        data = self.cups.device_data("qv-office")
        if b"*Staple TopLeft" not in data:
            problems.append("the device did not get the stapling: %r" % data[:300])
        return report("Cancel submits nothing, Print shows the job to its end", problems)

    def check_refused(self):
        """A refused print: no job, the window's entries as they were."""
        before = self.cups.jobs("qv-office")
        steps = ["check secureCheckBox on", "type jobNameEditText Minutes"]
        status, state, err = self.run(["--printer", "qv-office", "--panels", "finishing",
                                       "--press", "print", self.document],
                                      plugins=self.args.fixture_plugins, steps=steps)
        problems = []
        if status != 3 or state is None or state["window"]["outcome"] != "refused":
            return report("refused print", [f"exit status {status}: {err}"])
        if state["job"] is not None or self.cups.jobs("qv-office") != before:
            problems.append("a refused print submitted a job")
        if not any("PIN" in alert for alert in state["alerts"]):
            problems.append(f"the panel's alert was not shown: {state['alerts']}")
        if not control(state, "secureCheckBox").get("state"):
            problems.append("the check box changed: %r" % control(state, "secureCheckBox"))
        if control(state, "jobNameEditText").get("text") != "Minutes":
            problems.append("the entry changed: %r" % control(state, "jobNameEditText"))
        return report("a refused print keeps the window as it was", problems)

    def check_queue_gone(self):
        """A queue removed while the window is open: Print reports it."""
        self.cups.add_queue("qv-gone", self.args.ppd)
        process = subprocess.Popen(
            self.command(["--printer", "qv-gone", "--panels", "finishing", "--press", "print",
                          self.document], plugins=self.args.fixture_plugins,
                         steps=["input jobNameEditText"]),
            env=self.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True)
        problems = []
        try:
            # 1. The window is open once qvprint waits for the input step's line.
            if not waits_for_input(process.pid):
                problems.append("qvprint never read its input line")
            subprocess.run([find_program("lpadmin"), "-x", "qv-gone"], env=self.cups.env,
                           check=True, capture_output=True)
            out, err = process.communicate("Gone\n", timeout=120)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        state = last_json(out)
        if process.returncode < 0:
            problems.append(f"qvprint ended by signal {-process.returncode}: {err}")
        elif process.returncode != 1 or state is None:
            problems.append(f"exit status {process.returncode}: {err}")
        elif state["window"]["outcome"] != "failed" or "qv-gone" not in state["window"]["status"]:
            problems.append(f"the window says {state['window']}")
        elif state["job"] is not None:
            problems.append(f"a job was recorded: {state['job']}")
        return report("a queue gone while the window is open: Print reports it", problems)


def waits_for_input(pid):
    """Waits until the process blocks reading its standard input."""
    deadline = time.monotonic() + READ_WAIT
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/syscall") as f:
                fields = f.read().split()
        except OSError:
            return False
        # read(2) is system call 0 on x86-64; its first argument the descriptor.
        if len(fields) > 1 and fields[0] == "0" and fields[1] == "0x0":
            return True
        select.select([], [], [], 0.05)
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--qvprint", required=True)
    parser.add_argument("--filter", required=True)
    parser.add_argument("--plugins", required=True)
    parser.add_argument("--fixture-plugins", required=True)
    parser.add_argument("--ppd", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--cipher-config", required=True)
    args = parser.parse_args()

    if os.geteuid() != 0:
        print("SKIP: a private cupsd runs its filters as lp only when started as root")
        return SKIP
    missing = missing_programs()
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP

    failures = 0
    with tempfile.TemporaryDirectory(prefix="qvprint-queues-") as work:
        with PrivateScheduler([args.filter]) as cups:
            cups.add_queue("qv-office", args.ppd)
            cups.add_queue("qv-second", args.ppd)
            subprocess.run([find_program("lpadmin"), "-d", "qv-second"], env=cups.env,
                           check=True, capture_output=True)
            window = Window(args, cups, work)
            failures += window.check_listing()
            failures += window.check_cancel_and_print()
            failures += window.check_refused()
            failures += window.check_queue_gone()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
