#!/usr/bin/env python3
"""Prints jobs through a private CUPS scheduler and checks what reaches the printer.

The test starts a cupsd of its own in a temporary folder (configuration, spool,
cache, state, logs and a domain socket, nothing else on the machine touched),
with QVFilter installed beside the system's filters, adds queues for the sample
PPD with `file:` devices and prints PostScript jobs with `lp`. The jobs run the
whole road a real job takes: pstops, then QVFilter, then the device file.

Checked:
- jobs carrying job handling, box and account settings in their encoded forms
  come out with exactly the expected PJL header, password bytes included;
- a two-up job with page borders comes out as pstops alone writes it, except
  that every border rectangle is moved inward by one unit of the page.

Skips (exit status 77) when not run as root or when the CUPS programs are
missing. Under CI=true it fails instead: CI runs it as root with them installed,
so a skip there would hide the only test of the whole road.
"""

import argparse
import os
import pwd
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import private_cupsd  # noqa: E402
from private_cupsd import SYSTEM_SERVER_BIN, find_program  # noqa: E402

SKIP = 77
PSTOPS = os.path.join(SYSTEM_SERVER_BIN, "filter", "pstops")
UEL = b"\x1b%-12345X"


def skip(reason):
    """Leaves with ctest's skip status and says why; under CI=true, fails."""
    if os.environ.get("CI") == "true":
        print(f"FAIL: cannot run under CI: {reason}")
        sys.exit(1)
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def mfp(text):
    """MFP text of a value, as the security panel writes names and numbers."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    return "".join(chr(0x30 + (b >> 4)) + chr(0x30 + (b & 0x0F)) for b in data)


def enciphered(cipher_bytes):
    """The 288-character form in which the panel stores 72 cipher bytes."""
    assert len(cipher_bytes) == 72
    return "".join("%x" % ord(c) for c in mfp(cipher_bytes))


def f32(value):
    """Rounds a number to single precision, as the filter computes borders."""
    return struct.unpack("f", struct.pack("f", value))[0]


class PrivateScheduler(private_cupsd.PrivateScheduler):
    """The shared private scheduler with QVFilter installed, whose sanitizer
    builds report into the job's log."""

    def __init__(self, filter_program):
        super().__init__([filter_program], set_env={
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"})


# Cipher bytes as the device's key would give them: every kind of byte the
# header must carry raw, quote, line ends, zero, escape and high bytes among them.
SECURE_KEY = bytes([0x22, 0x0A, 0x00, 0x1B, 0x0D, 0xFF]) + bytes((i * 37 + 5) % 256 for i in range(66))
SECTION_KEY = bytes((250 + i * 11) % 256 for i in range(70)) + b'"\n'
USER_KEY = bytes(71 - i for i in range(72))

PJL_PREFIX = (UEL + b"@PJL JOB\n"
              b'@PJL COMMENT "HEADER TALVERIN 770 PS"\n'
              b'@PJL COMMENT "Driver version : 1.4.0"\n'
              b"@PJL SET STRINGCODESET = UTF8\n")

# Each case: queue title, options as lp sends them, the exact header expected
# between the first line and the language switch.
HEADER_CASES = [
    {
        "name": "secure print with section codes",
        "title": "Quarterly report",
        "options": [
            ("WaitMode", "secure"),
            ("talverin.printers.770.secureName", mfp("12345")),
            ("talverin.printers.770.secureKey", enciphered(SECURE_KEY)),
            # Box settings stay in the print settings but do not apply to secure print.
            ("talverin.printers.770.boxNumber", mfp("7")),
            ("talverin.printers.770.boxFileName", mfp("Ignored")),
            ("QVSectionManagement", "true"),
            ("talverin.printers.770.sectionName", mfp("Sales-01")),
            ("talverin.printers.770.sectionKey", enciphered(SECTION_KEY)),
            # Blanks survive lp when quoted; the decomposed accent is composed.
            ("talverin.printers.770.loginName", '"Zoe\u0308 Lovelace"'),
        ],
        "header": (PJL_PREFIX
                   + b'@PJL SET JOBNAME = "Quarterly report"\n'
                   + '@PJL SET USERNAME = "Zo\u00eb Lovelace"\n'.encode("utf-8")
                   + b"@PJL SET QVCOE = 72\n"
                   b"@PJL SET HOLD = ON\n"
                   b"@PJL SET HOLDTYPE = PRIVATE\n"
                   b'@PJL SET QVJOBID = "12345"\n'
                   b'@PJL SET HOLDKEY = "' + SECURE_KEY + b'"\n'
                   b'@PJL SET QVSECTIONNAME = "Sales-01"\n'
                   b'@PJL SET QVSECTIONKEY = "' + SECTION_KEY + b'"\n'),
    },
    {
        "name": "store in a box and print with user authentication",
        "title": "Board minutes",
        "options": [
            ("WaitMode", "storeprint"),
            ("talverin.printers.770.boxNumber", mfp("7")),
            ("talverin.printers.770.boxFileName", mfp("Minutes M\u00e4rz")),
            ("QVAuthentication", "True"),
            ("talverin.printers.770.userName", mfp("ada:1")),
            ("talverin.printers.770.userKey", enciphered(USER_KEY)),
        ],
        # Without a login-name setting the header names the user who submitted.
        "header": (PJL_PREFIX
                   + b'@PJL SET JOBNAME = "Board minutes"\n'
                   b'@PJL SET USERNAME = "root"\n'
                   b"@PJL SET QVCOE = 72\n"
                   b"@PJL SET BOXHOLD = STOREANDPRINT\n"
                   b"@PJL SET BOXNUM = 7\n"
                   + '@PJL SET BOXFILENAME = "Minutes M\u00e4rz"\n'.encode("utf-8")
                   + b"@PJL SET BOXHOLDTYPE = PRIVATE\n"
                   b'@PJL SET QVUSERNAME = "ada:1"\n'
                   b'@PJL SET QVUSERKEY = "' + USER_KEY + b'"\n'),
    },
]


def check_header_jobs(cups, ppd, fixtures):
    """Prints each header case and compares the device file's framing byte for byte."""
    failures = 0
    queue = "qv-header"
    cups.add_queue(queue, ppd)
    document = os.path.join(fixtures, "one-page-job.ps")
    for case in HEADER_CASES:
        data = cups.print_job(queue, document, case["title"], case["options"])
        switch = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"
        problems = []
        if not data.startswith(case["header"] + switch + b"%!PS-Adobe-3.0"):
            problems.append("header differs:\n  expected %r\n  got      %r"
                            % (case["header"] + switch, data[:len(case["header"]) + 80]))
        if not data.endswith(b"%%EOF\n" + UEL + b"@PJL EOJ\n" + UEL):
            problems.append("trailer differs: %r" % data[-60:])
        if b"(QV scheduler test page) show" not in data:
            problems.append("the page itself is missing")
        failures += report(case["name"], problems)
    return failures


def expected_border_job(pstops_output):
    """What QVFilter must make of pstops's PostScript with the border switch on.

    pstops scales each page into its cell with "x y translate s s scale" and
    strokes the border with "x y w h ESPrs"; each border moves inward by 1/s on
    every side, is written with two decimals and ends with CR LF. The lone
    end-of-transmission byte after the final %%EOF line is dropped.
    """
    lines = pstops_output.splitlines(keepends=True)
    if lines and lines[-1] == b"\x04" and len(lines) > 1 and lines[-2] == b"%%EOF\n":
        lines.pop()
    scale = f32(1.0)
    result = []
    borders = 0
    for line in lines:
        scaling = re.match(rb"(\S+) (\S+) translate (\S+) (\S+) scale", line)
        border = re.match(rb"(\S+) (\S+) (\S+) (\S+) ESPrs\r?\n$", line)
        if scaling:
            scale = f32(float(scaling.group(3)))
        elif border:
            x, y, w, h = (f32(float(v)) for v in border.groups())
            d = f32(1.0 / scale)
            x, y = f32(x + d), f32(y + d)
            w, h = f32(w - 2 * d), f32(h - 2 * d)
            line = b"%.2f %.2f %.2f %.2f ESPrs\r\n" % (x, y, w, h)
            borders += 1
        result.append(line)
    return b"".join(result), borders


def check_border_job(cups, ppd, fixtures):
    """Prints three pages two-up with borders and compares with pstops alone."""
    queue = "qv-border"
    queue_ppd = cups.add_queue(queue, ppd)
    document = os.path.join(fixtures, "three-page-job.ps")
    options = [("number-up", "2"), ("page-border", "single"),
               ("com.apple.print.PrintSettings.PMBorder..b.", "true")]
    data = cups.print_job(queue, document, "Borders", options)

    pstops = subprocess.run(
        [PSTOPS, "1", "root", "Borders", "1", "number-up=2 page-border=single", document],
        env=dict(os.environ, PPD=queue_ppd), capture_output=True, check=True).stdout
    expected, borders = expected_border_job(pstops)

    problems = []
    switch = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"
    trailer = UEL + b"@PJL EOJ\n" + UEL
    if borders != 3:
        problems.append(f"pstops drew {borders} borders, the test needs one per page (3)")
    if switch not in data or not data.endswith(trailer):
        problems.append("the job is not framed in PJL")
    else:
        body = data[data.index(switch) + len(switch):-len(trailer)]
        if body != expected:
            got = [l for l in body.splitlines(keepends=True) if b"ESPrs" in l]
            want = [l for l in expected.splitlines(keepends=True) if b"ESPrs" in l]
            problems.append(f"the job differs from pstops's with borders moved inward\n"
                            f"  border lines expected {want}\n  border lines got      {got}")
    return report("two-up job with page borders", problems)


def report(name, problems):
    """Prints one case's result; returns 1 when it failed."""
    if problems:
        print(f"FAIL: {name}")
        for p in problems:
            print("  " + p)
        return 1
    print(f"ok: {name}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True, help="the built QVFilter program")
    parser.add_argument("--ppd", required=True, help="the sample PPD")
    parser.add_argument("--fixtures", required=True, help="folder of the test jobs")
    args = parser.parse_args()

    if os.geteuid() != 0:
        skip("a private cupsd that runs filters as lp needs root; run as root to test with CUPS")
    missing = [p for p in ("cupsd", "lp", "lpadmin", "lpstat") if find_program(p) is None]
    if missing or not os.access(PSTOPS, os.X_OK):
        skip("CUPS is not installed (missing: %s); scripts/setup.sh installs it"
             % " ".join(missing + ([] if os.access(PSTOPS, os.X_OK) else [PSTOPS])))
    try:
        pwd.getpwnam("lp")
    except KeyError:
        skip("there is no user lp to run filters as")

    try:
        with PrivateScheduler(os.path.abspath(args.filter)) as cups:
            failures = check_header_jobs(cups, args.ppd, args.fixtures)
            failures += check_border_job(cups, args.ppd, args.fixtures)
    except (AssertionError, RuntimeError, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}")
        if isinstance(error, subprocess.CalledProcessError):
            print(error.stdout, error.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
