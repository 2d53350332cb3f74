#!/usr/bin/env python3
"""Prints with qvdialog on the queues of a private CUPS scheduler.

The test starts a cupsd of its own (see scripts/private_cupsd.py) with queues
for the sample PPD, for a second, smaller model and for an options probe, and
runs qvdialog on them as a user would: --printer, steps, --file, --wait.

Checked:
- the queues are listed with their make and model;
- a secure-print job (ID and password typed from standard input, stapling
  and a paper type) is submitted through the CUPS API without starting any
  process (so no option value is ever on a command line) and completes; the
  device gets the PJL hold lines, a hold key that OpenSSL deciphers with the
  configured key into the typed password's block, and the finishing and paper
  choices as PostScript feature code in the job's setup;
- option values with commas, quotes, backslashes, blanks, braces and control
  characters reach the filter whole, one option each;
- a refused print leaves no job on the queue; a queue that does not exist is
  named and nothing is printed; a job that does not complete is exit status 1;
- one preset used on two queues with different PPDs keeps each queue's own
  choices across runs, and no choice of one queue reaches the other's jobs.

Skips (exit status 77) when not run as root or when the CUPS programs are
missing; CI runs it as root with them installed.
"""

import argparse
import ctypes
import json
import os
import plistlib
import pwd
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from private_cupsd import PrivateScheduler, find_program, missing_programs  # noqa: E402

SKIP = 77
SANITIZER_ENV = {"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0",
                 "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}
PROBE_FILTER = "#!/bin/sh\n# Writes the job's options, as the scheduler hands them to filters.\nprintf '%s' \"$5\"\n"

# Option values that naive quoting breaks; the name tells the test what to expect.
AWKWARD_VALUES = {
    "talverin.test.comma": "a,b,c",
    "talverin.test.quotes": "say \"hi\" and 'bye'",
    "talverin.test.backslash": "back\\slash\\",
    "talverin.test.blanks": "Quarterly report  Q3",
    "talverin.test.brace": "{a=b}",
    "talverin.test.vt": "one\vtwo=2",
    "talverin.test.ff": "one\ftwo=2",
    "talverin.test.lines": "one\nthree=3\r\nfour",
    "talverin.test.utf8": "Zo\u00eb M\u00e4rz",
}


def skip(reason):
    """Leaves with ctest's skip status and says why."""
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def report(name, problems):
    """Prints one check's result; returns 1 when it failed."""
    if problems:
        print(f"FAIL: {name}")
        for p in problems:
            print("  " + p)
        return 1
    print(f"ok: {name}")
    return 0


class CupsOption(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("value", ctypes.c_char_p)]


def parse_options(text):
    """The options in a filter's option argument, read as filters read them."""
    libcups = ctypes.CDLL("libcups.so.2")
    libcups.cupsParseOptions.argtypes = [ctypes.c_char_p, ctypes.c_int,
                                         ctypes.POINTER(ctypes.POINTER(CupsOption))]
    libcups.cupsFreeOptions.argtypes = [ctypes.c_int, ctypes.POINTER(CupsOption)]
    options = ctypes.POINTER(CupsOption)()
    count = libcups.cupsParseOptions(text, 0, ctypes.byref(options))
    parsed = {options[i].name.decode(): options[i].value.decode("utf-8", "replace")
              for i in range(count)}
    libcups.cupsFreeOptions(count, options)
    return parsed


def setup_section(data):
    """The PostScript setup section of a device file."""
    start = data.find(b"%%BeginSetup")
    end = data.find(b"%%EndSetup")
    return data[start:end] if 0 <= start < end else b""


class Road:
    """qvdialog on the scheduler's queues."""

    def __init__(self, args, cups, work):
        self.args = args
        self.cups = cups
        self.work = work
        self.config = os.path.join(work, "config")
        self.document = os.path.join(args.fixtures, "one-page-job.ps")
        self.unchecked = []  # why a check could not be made here

    def qvdialog(self, words, plugins=None, stdin="", trace=None):
        """Runs qvdialog with the JSON state; returns (status, state, stderr)."""
        command = [self.args.qvdialog, "--no-syslog", "--json",
                   "--plugins", plugins or self.args.plugins] + words
        env = dict(self.cups.env, XDG_CONFIG_HOME=self.config,
                   QV_CIPHER_CONFIG=self.args.cipher_config)
        if trace:
            command = [shutil.which("strace"), "-f", "-qq", "-o", trace,
                       "-e", "trace=execve,fork,vfork,clone,clone3"] + command
            # LeakSanitizer cannot run under a tracer (and would start a
            # process of its own to look for leaks): off for the traced run.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                         "detect_leaks=0"]))
        result = subprocess.run(command, env=env, input=stdin.encode(), capture_output=True,
                                timeout=120)
        try:
            state = json.loads(result.stdout.decode("utf-8", "replace"))
        except ValueError:
            state = None
        return result.returncode, state, result.stderr.decode("utf-8", "replace")

    def check_listing(self):
        """--list-printers names every queue with its make and model."""
        status, listing, err = self.qvdialog(["--list-printers"])
        problems = [] if status == 0 else [f"exit status {status}: {err}"]
        found = {entry["queue"]: entry["makeAndModel"] for entry in listing or []}
        for queue, model in (("qv-office", "TALVERIN 770 Series PS"),
                             ("qv-compact", "TALVERIN 750 Compact PS")):
            if found.get(queue) != model:
                problems.append(f"{queue}: listed as {found.get(queue)!r}, expected {model!r}")
        return report("queues listed with make and model", problems)

    def check_secure_print(self):
        """The road of a secure-print job, from the dialog to the device."""
        password = "Tv7!x_2q"
        steps = os.path.join(self.work, "secure-print.steps")
        with open(steps, "w") as f:
            f.write("select waitModePopUp secure\n"
                    "input secureIDEditText\n"
                    "input securePasswordEditText\n"
                    "select staplePopUp DualLeft\n"
                    "select mediaTypePopUp Recycled\n"
                    "print\n")
        trace = os.path.join(self.work, "trace") if shutil.which("strace") else None
        status, state, err = self.qvdialog(
            ["--printer", "qv-secure", "--file", self.document, "--title", "Quarterly report",
             "--wait", "--script", steps], stdin=f"1234\n{password}\n", trace=trace)
        if status != 0 or state is None:
            return report("secure-print job", [f"exit status {status}: {err}"])
        problems = []
        job = state["job"]
        if job.get("queue") != "qv-secure" or job.get("state") != "completed":
            problems.append(f"job {job}")

        # The PJL header: a private held job under the ID, the hold key last.
        data = self.cups.device_data("qv-secure")
        login = state["jobOptions"].get("talverin.printers.770.loginName", "")
        held = (b'@PJL SET JOBNAME = "Quarterly report"\n'
                b'@PJL SET USERNAME = "' + login.encode() + b'"\n'
                b"@PJL SET QVCOE = 72\n"
                b"@PJL SET HOLD = ON\n"
                b"@PJL SET HOLDTYPE = PRIVATE\n"
                b'@PJL SET QVJOBID = "1234"\n'
                b'@PJL SET HOLDKEY = "')
        at = data.find(held)
        if not login or at < 0:
            problems.append("the hold lines are missing: %r" % data[:600])
        else:
            key = data[at + len(held):at + len(held) + 72]
            if data[at + len(held) + 72:at + len(held) + 74] != b'"\n':
                problems.append("the hold key is not 72 bytes between quotes")
            plain = subprocess.run([self.args.hold_key_plaintext, self.args.cipher_config],
                                   input=key, capture_output=True).stdout
            block = password.encode() + b"+" * (64 - len(password)) + b"\x08" * 8
            if plain != block:
                problems.append(f"the hold key deciphers to {plain!r}, not the typed password's "
                                f"block {block!r}")

        # The finishing and paper choices as feature code in the job's setup.
        setup = setup_section(data)
        for feature in (b"%%BeginFeature: *Staple DualLeft\n<</QVStaple 3>>setpagedevice",
                        b"%%BeginFeature: *MediaType Recycled\n"
                        b"<</MediaType (Recycled)>>setpagedevice"):
            if feature not in setup:
                problems.append(f"no {feature!r} in the job's setup")

        # The password itself never travels, and no process saw the options.
        shown = json.dumps(state) + err
        if password.encode() in data or password in shown:
            problems.append("the password appears in the clear")
        problems += self.started_processes(trace)
        return report("secure print: hold lines, key, finishing, no process", problems)

    def started_processes(self, trace):
        """What the trace shows of processes qvdialog started (none allowed).

        Without a trace the check cannot be made: under CI=true that fails the
        run (CI installs strace and may trace); elsewhere the run ends as a
        skip with a note, never as a pass.
        """
        why = None
        lines = []
        if trace is None:
            why = "strace is not installed"
        else:
            with open(trace) as f:
                lines = f.read().splitlines()
            if not any("execve(" in line for line in lines):
                why = "strace could not trace here"
        if why:
            if os.environ.get("CI") == "true":
                return [f"{why}, so the check that qvdialog starts no process cannot be made "
                        "(scripts/setup.sh installs strace)"]
            print(f"NOTE: {why}; the check that qvdialog starts no process was not made")
            self.unchecked.append(why)
            return []
        started = [line for line in lines
                   if re.search(r"\b(fork|vfork)\(", line)
                   or (re.search(r"\bclone3?\(", line) and "CLONE_THREAD" not in line)]
        programs = [line for line in lines if "execve(" in line]
        problems = []
        if started:
            problems.append("qvdialog started processes: %s" % started)
        if len(programs) != 1:
            problems.append("programs run: %s" % programs)
        return problems

    def check_awkward_values(self):
        """Awkward option values reach the filter whole, one option each."""
        settings = os.path.join(self.work, "awkward.plist")
        with open(settings, "wb") as f:
            plistlib.dump(AWKWARD_VALUES, f, fmt=plistlib.FMT_BINARY)
        status, state, err = self.qvdialog(
            ["--printer", "qv-probe", "--panels", "finishing", "--settings", settings,
             "--file", self.document, "--wait", "print"])
        if status != 0:
            return report("awkward option values", [f"exit status {status}: {err}"])
        received = parse_options(self.cups.device_data("qv-probe"))
        problems = []
        for name, value in AWKWARD_VALUES.items():
            # The scheduler writes every control character of a text value as
            # an escaped blank: the option stays whole, its control
            # characters arrive as blanks.
            expected = re.sub(r"[\t\n\v\f\r]", " ", value)
            if received.get(name) != expected:
                problems.append(f"{name}: the filter read {received.get(name)!r}, "
                                f"expected {expected!r}")
        for fragment in ("two", "three", "four", "b", "c", "bye'"):
            if fragment in received:
                problems.append(f"a value was split: the filter read an option {fragment!r}")
        return report("awkward option values reach the filter whole", problems)

    def check_refused_and_missing(self):
        """Nothing reaches a queue from a refused print or for a missing queue."""
        problems = []
        before = self.cups.jobs("qv-office")
        status, state, err = self.qvdialog(
            ["--printer", "qv-office", "--file", self.document, "check", "secureCheckBox", "on",
             "print"], plugins=self.args.fixture_plugins)
        if status != 3 or state is None or state["job"] is not None:
            problems.append(f"refused print: exit status {status}, job {state and state['job']}")
        if self.cups.jobs("qv-office") != before:
            problems.append("a refused print left a job on the queue")
        status, state, err = self.qvdialog(["--printer", "qv-nowhere", "--file", self.document,
                                            "print"])
        if status != 1 or "qv-nowhere" not in err:
            problems.append(f"missing queue: exit status {status}, message {err!r}")
        return report("refused print and missing queue leave no job", problems)

    def check_failed_job(self):
        """--wait reports a job that did not complete, with exit status 1."""
        status, state, err = self.qvdialog(["--printer", "qv-broken", "--panels", "finishing",
                                            "--file", self.document, "--wait", "print"])
        problems = []
        job = (state or {}).get("job") or {}
        if status != 1 or job.get("state") not in ("aborted", "processing-stopped"):
            problems.append(f"exit status {status}, job {job}, message {err!r}")
        elif "qv-broken-" not in err:
            problems.append(f"the message does not name the job: {err!r}")
        return report("a job that does not complete is reported", problems)

    def check_preset_on_two_queues(self):
        """One preset, two queues: each keeps its own choices across runs."""
        problems = []
        runs = [("qv-office", ["select", "staplePopUp", "TopLeft", "select", "punchPopUp", "2Hole"]),
                ("qv-compact", ["select", "staplePopUp", "DualLeft"])]
        for queue, steps in runs:
            status, state, err = self.qvdialog(["--preset", "shared", "--printer", queue,
                                                "--file", self.document, "--wait"] + steps
                                               + ["print"])
            if status != 0:
                problems.append(f"{queue}: exit status {status}: {err}")
                continue
            if queue == "qv-compact" and "Punch" in state["jobOptions"]:
                problems.append("qv-office's punching reached qv-compact's job")
        office = setup_section(self.cups.device_data("qv-office"))
        compact = setup_section(self.cups.device_data("qv-compact"))
        if b"*Staple DualLeft" not in compact or b"QVPunch" in compact:
            problems.append("qv-compact's job setup: %r" % compact[:400])
        if b"*Punch 2Hole" not in office:
            problems.append("qv-office's job lacks its punching")

        expected = {"qv-office": ("TopLeft", "2Hole"), "qv-compact": ("DualLeft", None)}
        for queue, (staple, punch) in expected.items():
            status, state, err = self.qvdialog(["--preset", "shared", "--printer", queue])
            if status != 0:
                problems.append(f"{queue}, second run: exit status {status}: {err}")
                continue
            controls = {}
            for panel in state["panels"]:
                controls.update(panel["controls"])

            def chosen(field):
                pop_up = controls.get(field)
                if pop_up is None or pop_up["hidden"] or pop_up["selected"] is None:
                    return None
                return pop_up["items"][pop_up["selected"]]["choice"]
            if (chosen("staplePopUp"), chosen("punchPopUp")) != (staple, punch):
                problems.append(f"{queue} reopened with staple {chosen('staplePopUp')!r}, "
                                f"punch {chosen('punchPopUp')!r}")
        preset = os.path.join(self.config, "talverin", "presets", "shared.plist")
        if not os.path.exists(preset) or os.stat(preset).st_mode & 0o777 != 0o600:
            problems.append("the preset file is missing or not private")
        return report("one preset keeps each queue's choices", problems)

    def check_sanitizer_reports(self):
        """The filter's runs reported nothing in the sanitizer build."""
        log = self.cups.log_text()
        bad = [line for line in log.splitlines() if "Sanitizer" in line or "runtime error:" in line]
        return report("no sanitizer report in the jobs' logs", bad[:20])


def probe_ppd(sample, folder):
    """The sample PPD with its filter replaced by the options probe."""
    with open(sample, encoding="latin-1") as f:
        text = f.read()
    text = re.sub(r'^\*cupsFilter2?: .*$', "", text, flags=re.M)
    text = text.replace("*cupsVersion: 2.4\n",
                        "*cupsVersion: 2.4\n*cupsFilter2: \"application/vnd.cups-postscript "
                        "application/vnd.talverin-pjl-postscript 0 qv-options-probe\"\n")
    path = os.path.join(folder, "probe.ppd")
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvdialog", required=True)
    parser.add_argument("--filter", required=True, help="the built QVFilter program")
    parser.add_argument("--plugins", required=True, help="the panel plug-in folder")
    parser.add_argument("--fixture-plugins", required=True, help="qvdialog's fixture plug-ins")
    parser.add_argument("--ppd", required=True, help="the sample PPD")
    parser.add_argument("--fixtures", required=True, help="tests/fixtures/cups")
    parser.add_argument("--cipher-config", required=True, help="the sample key configuration")
    parser.add_argument("--hold-key-plaintext", required=True,
                        help="the helper that deciphers a hold key with OpenSSL")
    args = parser.parse_args()

    if os.geteuid() != 0:
        skip("a private cupsd that runs filters as lp needs root; run as root to test with CUPS")
    missing = missing_programs()
    if missing:
        skip("CUPS is not installed (missing: %s); scripts/setup.sh installs it"
             % " ".join(missing))
    try:
        pwd.getpwnam("lp")
    except KeyError:
        skip("there is no user lp to run filters as")

    work = tempfile.mkdtemp(prefix="qv-road-")
    try:
        probe = os.path.join(work, "qv-options-probe")
        with open(probe, "w") as f:
            f.write(PROBE_FILTER)
        filters = [os.path.abspath(args.filter), "qv-options-probe=" + probe]
        with PrivateScheduler(filters, SANITIZER_ENV) as cups:
            cups.add_queue("qv-office", args.ppd)
            cups.add_queue("qv-secure", args.ppd)
            cups.add_queue("qv-compact", os.path.join(args.fixtures, "TALVERIN-750-compact.ppd"))
            cups.add_queue("qv-probe", probe_ppd(args.ppd, work))
            subprocess.run([find_program("lpadmin"), "-p", "qv-broken", "-E", "-v",
                            "file:/nonexistent/folder/device.prn", "-P", args.ppd],
                           env=cups.env, check=True, capture_output=True)
            road = Road(args, cups, work)
            failures = sum(check() for check in (
                road.check_listing, road.check_secure_print, road.check_awkward_values,
                road.check_refused_and_missing, road.check_failed_job,
                road.check_preset_on_two_queues, road.check_sanitizer_reports))
    except (AssertionError, RuntimeError, subprocess.SubprocessError) as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    if road.unchecked:
        skip("not every check could be made: " + "; ".join(road.unchecked))
    return 0


if __name__ == "__main__":
    sys.exit(main())
