#!/usr/bin/env python3
"""A queue for the sample PPD speaks IPP's standard terms, and each one prints.

The test starts a private CUPS scheduler (scripts/private_cupsd.py) with
QVFilter, adds a queue for the sample PPD that prints into a file, and:

- asks the queue with ipptool what it supports: two-sided printing, the
  finisher's finishings, the output bins and paper types under CUPS's names,
  monochrome only, copies;
- prints with lp and with ipptool's Print-Job using only standard attributes
  (sides, finishings, output-bin, media-col's media-type, copies) and checks the device
  file: the PJL job frame, the feature code of the PPD choice each attribute
  maps to, exactly the code a job naming that PPD choice (as the print
  dialogs' panels do) gets, and the number of pages Ghostscript renders.

Skips (exit status 77) when not run as root or without the CUPS programs,
ipptool or Ghostscript; under CI=true it fails instead.
"""

import argparse
import glob
import os
import pwd
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import private_cupsd  # noqa: E402
from private_cupsd import SYSTEM_SERVER_BIN, find_program  # noqa: E402

SKIP = 77
PSTOPS = os.path.join(SYSTEM_SERVER_BIN, "filter", "pstops")
UEL = b"\x1b%-12345X"
QUEUE = "talverin"

# What the queue must advertise, as ipptool prints it.
SUPPORTED = {
    "sides-supported": "one-sided,two-sided-long-edge,two-sided-short-edge",
    "output-bin-supported": "standard,face-up,finisher-1,finisher-2",
    "media-type-supported": ("stationery,stationery-recycled,thick-1,thick-2,transparency,"
                             "envelope,labels,stationery-letterhead"),
    "print-color-mode-supported": "monochrome",
    "copies-supported": "1-9999",
}
# Every finishing of the finisher, by enum value; "none" (3) always.
FINISHINGS = {3, 4, 5, 8, 10, 13, 14, 20, 22, 28, 29, 74, 78, 82, 93, 96, 100}

# Each case: standard IPP attributes given to lp (the paper type is a member
# of media-col in IPP, and CUPS reads it only there), the PPD choices (what the
# panels send) that must give the same feature code, and setpagedevice code
# the device must get.
CASES = [
    ("two-sided long edge", [("sides", "two-sided-long-edge")], [("Duplex", "DuplexNoTumble")],
     ["<</Duplex true /Tumble false>>setpagedevice"]),
    ("two-sided short edge", [("sides", "two-sided-short-edge")], [("Duplex", "DuplexTumble")],
     ["<</Duplex true /Tumble true>>setpagedevice"]),
    ("one-sided", [("sides", "one-sided")], [("Duplex", "None")],
     ["<</Duplex false>>setpagedevice"]),
    ("staple top left", [("finishings", "20")], [("Staple", "TopLeft")], ["<</QVStaple 1>>"]),
    ("staple", [("finishings", "4")], [("Staple", "TopLeft")], ["<</QVStaple 1>>"]),
    ("staple top right", [("finishings", "22")], [("Staple", "TopRight")], ["<</QVStaple 2>>"]),
    ("two staples left", [("finishings", "28")], [("Staple", "DualLeft")], ["<</QVStaple 3>>"]),
    ("two staples top", [("finishings", "29")], [("Staple", "DualTop")], ["<</QVStaple 4>>"]),
    ("punch", [("finishings", "5")], [("Punch", "2Hole")], ["<</QVPunch 2>>"]),
    ("punch three holes", [("finishings", "78")], [("Punch", "3Hole")], ["<</QVPunch 3>>"]),
    ("punch four holes", [("finishings", "82")], [("Punch", "4Hole")], ["<</QVPunch 4>>"]),
    ("fold", [("finishings", "10")], [("Fold", "HalfFold")], ["<</QVFold 1>>"]),
    ("letter fold", [("finishings", "96")], [("Fold", "TriFold")], ["<</QVFold 2>>"]),
    ("z fold", [("finishings", "100")], [("Fold", "ZFold")], ["<</QVFold 3>>"]),
    ("booklet", [("finishings", "13")], [("Combination", "Booklet"), ("Duplex", "DuplexNoTumble")],
     ["<</QVCombination 1>>", "<</Duplex true /Tumble false>>"]),
    ("saddle stitch", [("finishings", "8")],
     [("Combination", "Magazine"), ("Duplex", "DuplexNoTumble")], ["<</QVCombination 2>>"]),
    ("jog offset", [("finishings", "14")], [("Offset", "True")], ["<</Jog 3>>"]),
    ("staple and punch", [("finishings", "20,74")], [("Staple", "TopLeft"), ("Punch", "2Hole")],
     ["<</QVStaple 1>>", "<</QVPunch 2>>"]),
    ("output bin", [("output-bin", "finisher-1")], [("OutputBin", "Finisher1")],
     ["<</OutputType (FINISHER1)>>"]),
    ("face-up bin", [("output-bin", "face-up")], [("OutputBin", "FaceUp")],
     ["<</OutputType (FACEUP)>>"]),
    ("paper type", [("media-col", "{media-type=thick-1}")], [("MediaType", "Thick1")],
     ["<</MediaType (Thick1)>>"]),
    ("letterhead", [("media-col", "{media-type=stationery-letterhead}")], [("MediaType", "Letterhead")],
     ["<</MediaType (Letterhead)>>"]),
]

# Copies of the three-page job: options and the pages Ghostscript renders. The
# printer makes uncollated copies itself (NumCopies); collated ones are the
# pages repeated.
COPY_CASES = [
    ("one copy", [], 3, None),
    ("three uncollated copies", [("copies", "3")], 9, "/NumCopies exch def"),
    ("two collated copies", [("copies", "2"), ("collate", "true")], 6, None),
]


def skip(reason):
    """Leaves with ctest's skip status and says why; under CI=true, fails."""
    if os.environ.get("CI") == "true":
        print(f"FAIL: cannot run under CI: {reason}")
        sys.exit(1)
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def features(data):
    """The PPD feature code of a device file: {"*Option Choice": code}."""
    found = {}
    for match in re.finditer(rb"%%BeginFeature: (\*\S+ \S+)\r?\n(.*?)%%EndFeature", data, re.S):
        found[match.group(1).decode()] = match.group(2).decode(errors="replace").strip()
    return found


def postscript(data):
    """The PostScript between the PJL header's language switch and the end of job."""
    start = data.index(b"@PJL ENTER LANGUAGE = POSTSCRIPT\n") + len(b"@PJL ENTER LANGUAGE = POSTSCRIPT\n")
    end = data.rindex(UEL + b"@PJL EOJ")
    return data[start:end]


def rendered_pages(data):
    """How many pages Ghostscript renders from the device file's PostScript."""
    with tempfile.TemporaryDirectory() as folder:
        job = os.path.join(folder, "job.ps")
        with open(job, "wb") as f:
            f.write(postscript(data))
        subprocess.run([find_program("gs"), "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER",
                        "-sDEVICE=pgmraw", "-r10",
                        "-sOutputFile=" + os.path.join(folder, "page-%d.pgm"), job],
                       check=True, capture_output=True)
        return len(glob.glob(os.path.join(folder, "page-*.pgm")))


def check_framed(data, what):
    """The device file is one PJL job around the PostScript."""
    assert data.startswith(UEL + b"@PJL JOB\n"), f"{what}: no PJL job line: {data[:60]!r}"
    assert b"@PJL ENTER LANGUAGE = POSTSCRIPT\n" in data, f"{what}: no language switch"
    assert data.endswith(UEL + b"@PJL EOJ\n" + UEL), f"{what}: no end of job"


def printer_uri(cups):
    """The queue's URI over the scheduler's domain socket, for ipptool."""
    return "ipp://" + cups.socket.replace("/", "%2F") + "/printers/" + QUEUE


def check_supported(cups):
    """ipptool's Get-Printer-Attributes shows what the queue supports."""
    result = subprocess.run(
        [find_program("ipptool"), "-tv", printer_uri(cups), "get-printer-attributes.test"],
        env=cups.env, capture_output=True, text=True)
    failures = []
    values = {}
    for line in result.stdout.splitlines():
        match = re.match(r"\s+(\S+) \([^)]*\) = (.*)$", line)
        if match:
            values[match.group(1)] = match.group(2)
    if not values:
        return [f"ipptool gave no attributes:\n{result.stdout}\n{result.stderr}"]
    for name, expected in SUPPORTED.items():
        if values.get(name) != expected:
            failures.append(f"{name}: {values.get(name)!r}, expected {expected!r}")
    finishings = values.get("finishings-supported", "")
    names = set(finishings.split(","))
    # ipptool prints enums by their keyword; compare through a job of each
    # value below, and here count them.
    if len(names) != len(FINISHINGS):
        failures.append(f"finishings-supported: {finishings!r}, expected {len(FINISHINGS)} values")
    for keyword in ("none", "staple", "punch", "fold", "booklet-maker", "saddle-stitch",
                    "jog-offset", "staple-top-left", "staple-top-right", "staple-dual-left",
                    "staple-dual-top", "punch-dual-left", "punch-triple-left", "punch-quad-left",
                    "fold-half", "fold-letter", "fold-z"):
        if keyword not in names:
            failures.append(f"finishings-supported lacks {keyword}: {finishings!r}")
    return failures


def check_attribute_jobs(cups, document):
    """Each standard attribute prints as the PPD choice it maps to."""
    failures = []
    for name, ipp, ppd, code in CASES:
        by_ipp = cups.print_job(QUEUE, document, name, ipp)
        by_choice = cups.print_job(QUEUE, document, name, ppd)
        check_framed(by_ipp, name)
        got, wanted = features(by_ipp), features(by_choice)
        if got != wanted:
            diff = {k: (got.get(k), wanted.get(k)) for k in set(got) | set(wanted)
                    if got.get(k) != wanted.get(k)}
            failures.append(f"{name}: feature code differs from {ppd}: {diff}")
        setup = "\n".join(got.values())
        for piece in code:
            if piece not in setup:
                failures.append(f"{name}: no {piece!r} in the feature code:\n{setup}")
        pages = rendered_pages(by_ipp)
        if pages != 3:
            failures.append(f"{name}: Ghostscript renders {pages} pages, expected 3")
    return failures


def check_copies(cups, document):
    """Copies reach the device: as NumCopies, or as repeated pages."""
    failures = []
    for name, options, pages, code in COPY_CASES:
        data = cups.print_job(QUEUE, document, name, options)
        check_framed(data, name)
        rendered = rendered_pages(data)
        if rendered != pages:
            failures.append(f"{name}: Ghostscript renders {rendered} pages, expected {pages}")
        if code is not None and code.encode() not in data:
            failures.append(f"{name}: no {code!r} in the job")
    return failures


def check_ipptool_job(cups, document):
    """A Print-Job from ipptool with standard attributes only."""
    with tempfile.NamedTemporaryFile("w", suffix=".test", delete=False) as test:
        test.write(f"""{{
  NAME "Print-Job with standard attributes"
  OPERATION Print-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $user
  ATTR name job-name "ipptool job"
  ATTR mimeMediaType document-format application/postscript
  GROUP job-attributes-tag
  ATTR keyword sides two-sided-short-edge
  ATTR enum finishings 29,82
  ATTR keyword output-bin finisher-2
  ATTR collection media-col {{
    MEMBER keyword media-type labels
  }}
  ATTR integer copies 2
  FILE {document}
  STATUS successful-ok
  EXPECT job-id OF-TYPE integer
}}
""")
    try:
        before = set(cups.jobs(QUEUE))
        result = subprocess.run([find_program("ipptool"), "-t", printer_uri(cups), test.name],
                                env=cups.env, capture_output=True, text=True)
    finally:
        os.unlink(test.name)
    if result.returncode != 0:
        return [f"ipptool Print-Job failed:\n{result.stdout}\n{result.stderr}"]
    new = sorted(set(cups.jobs(QUEUE)) - before)
    if len(new) != 1:
        return [f"ipptool Print-Job: expected one new job, found {new}"]
    cups.wait_for(new[0])
    data = cups.device_data(QUEUE)
    check_framed(data, "ipptool job")
    failures = []
    got = features(data)
    for feature, piece in (("*Duplex DuplexTumble", "/Tumble true"),
                           ("*Staple DualTop", "QVStaple 4"),
                           ("*Punch 4Hole", "QVPunch 4"),
                           ("*OutputBin Finisher2", "(FINISHER2)"),
                           ("*MediaType Labels", "(Labels)")):
        if piece not in got.get(feature, ""):
            failures.append(f"ipptool job: {feature} missing or without {piece!r}: {got}")
    pages = rendered_pages(data)
    if pages != 6:
        failures.append(f"ipptool job: Ghostscript renders {pages} pages, expected 6")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True, help="the built QVFilter program")
    parser.add_argument("--ppd", required=True, help="the sample PPD")
    parser.add_argument("--fixtures", required=True, help="folder of the test jobs")
    args = parser.parse_args()

    if os.geteuid() != 0:
        skip("a private cupsd that runs filters as lp needs root; run as root to test with CUPS")
    missing = [p for p in ("cupsd", "lp", "lpadmin", "lpstat", "ipptool", "gs")
               if find_program(p) is None]
    if missing or not os.access(PSTOPS, os.X_OK):
        skip("CUPS, ipptool or Ghostscript is not installed (missing: %s); scripts/setup.sh "
             "installs them" % " ".join(missing + ([] if os.access(PSTOPS, os.X_OK) else [PSTOPS])))
    try:
        pwd.getpwnam("lp")
    except KeyError:
        skip("there is no user lp to run filters as")

    document = os.path.join(os.path.abspath(args.fixtures), "three-page-job.ps")
    try:
        with private_cupsd.PrivateScheduler([os.path.abspath(args.filter)]) as cups:
            cups.add_queue(QUEUE, os.path.abspath(args.ppd))
            failures = check_supported(cups)
            failures += check_attribute_jobs(cups, document)
            failures += check_copies(cups, document)
            failures += check_ipptool_job(cups, document)
    except (AssertionError, RuntimeError, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}")
        if isinstance(error, subprocess.CalledProcessError):
            print(error.stdout, error.stderr)
        return 1
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
