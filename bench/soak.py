#!/usr/bin/env python3
"""Soak: many jobs of mixed options at once through a private CUPS scheduler.

    soak.py --filter QVFilter --ppd PPD [--jobs 500] [--queues 4]

Starts a private cupsd (scripts/private_cupsd.py) with QVFilter, adds
several queues for the PPD whose device is a backend that keeps every job in
a file of its own, and submits all jobs at once with `lp`: secure print, box
store and store-and-print, wait, proof, account codes, user authentication,
two-up jobs with page borders and jobs that bring PJL of their own, each with
its own title and encoded values. The jobs are sent in the filter's own input
format, so QVFilter is the whole filter chain.

Checked: every job completes; every device file is byte for byte what
QVFilter writes when run on its own on the same document with the arguments
the scheduler gave it (read from the scheduler's log) and the queue's PPD; the
log holds no error and no sanitizer report for any job. Printed: the wall time
from the first submission to the last completion, jobs per second, and
QVFilter's peak memory over all jobs (GNU time around the filter).

Exit status 0 when all checks pass, 1 otherwise, 77 (skipped) without root or
the CUPS programs.
"""

import argparse
import concurrent.futures
import importlib.util
import os
import pwd
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from private_cupsd import PrivateScheduler, find_program  # noqa: E402

SKIP = 77
UEL = b"\x1b%-12345X"
FILTER_FORMAT = "application/vnd.cups-postscript"
GNU_TIME = "/usr/bin/time"
SUBMITTERS = 8
ALL_JOBS_TIMEOUT = 900.0

# Each job goes to its own file in the folder its device URI names.
BACKEND = """#!/bin/sh
# The soak's device: each job into out/job-<id>.prn. Without arguments CUPS
# asks for devices to discover: there are none.
[ $# -eq 0 ] && exit 0
file="${DEVICE_URI#qvsoak:}/job-$1.prn"
if [ $# -ge 6 ]; then exec cat "$6" >"$file"; fi
exec cat >"$file"
"""

# QVFilter run under GNU time, which notes its peak memory per job.
FILTER_WRAPPER = """#!/bin/sh
exec %s -q -f %%M -o "{memory}/job-$1.kb" "{filter}" "$@"
""" % GNU_TIME


def mfp(text):
    """MFP text of a value, as the security panel writes names and numbers."""
    data = text.encode("utf-8") if isinstance(text, str) else text
    return "".join(chr(0x30 + (b >> 4)) + chr(0x30 + (b & 0x0F)) for b in data)


def enciphered(seed):
    """A 288-character password value: 72 cipher bytes (every kind of byte,
    quotes, line ends and zero among them) as the panel stores them."""
    cipher = bytes((seed * 131 + i * 37 + 5) % 256 for i in range(72))
    return "".join("%x" % ord(c) for c in mfp(cipher))


def load_nup_pages():
    """The page maker of make-nup-job.py: pstops-shaped two-up pages with borders."""
    spec = importlib.util.spec_from_file_location("make_nup_job",
                                                  os.path.join(HERE, "make-nup-job.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.page


PROLOG = (b"%!PS-Adobe-3.0\n%%Creator: soak\n%%Pages: (atend)\n%%EndComments\n%%BeginProlog\n"
          b"userdict/ESPrs/rectstroke where{pop/rectstroke load}"
          b"{{newpath 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto"
          b" neg 0 rlineto closepath stroke}bind}ifelse put\n"
          b"/picstr 200 string def\n%%EndProlog\n")


def make_documents(folder):
    """Writes the jobs' documents; returns their paths by kind."""
    page = load_nup_pages()
    documents = {}

    def write(name, data):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o644)
        documents[name] = path

    trailer = b"%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n"
    for pages in (1, 3, 12):
        write(f"nup-{pages}", PROLOG + b"".join(page(n) for n in range(1, pages + 1))
              + trailer % pages)
    write("plain", b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n"
          b"/Times-Roman findfont 12 scalefont setfont 72 720 moveto (soak) show\n"
          b"showpage\r\n%%EOF\n\x04")
    write("own-pjl", UEL + b"@PJL SET RESOLUTION = 600\n@PJL JOB NAME = \"own\"\n"
          b"@PJL SET COPIES = 1\n@PJL ENTER LANGUAGE = POSTSCRIPT\n"
          + PROLOG + page(1) + page(2) + trailer % 2 + UEL + b"@PJL EOJ\n" + UEL)
    return documents


def job_mix(index):
    """The kind, options and document of job `index`. Every kind has its own
    encoded values per job, so no two device files are alike."""
    n = index
    name = mfp("%05d" % n)
    kinds = [
        ("secure", [("WaitMode", "secure"), ("talverin.printers.770.secureName", name),
                    ("talverin.printers.770.secureKey", enciphered(n))], "nup-1"),
        ("box", [("WaitMode", "store"), ("talverin.printers.770.boxNumber", mfp(str(1 + n % 100))),
                 ("talverin.printers.770.boxFileName", mfp("Soak file %d" % n))], "plain"),
        ("box-print-user", [("WaitMode", "storeprint"),
                            ("talverin.printers.770.boxNumber", mfp(str(1 + n % 7))),
                            ("talverin.printers.770.boxFileName", ""),
                            ("talverin.printers.770.userName", mfp("user%d" % n)),
                            ("talverin.printers.770.userKey", enciphered(n + 1))], "nup-3"),
        ("wait", [("WaitMode", "wait")], "plain"),
        ("proof", [("WaitMode", "proofmode"),
                   ("talverin.printers.770.loginName", '"Soak User %d"' % n)], "nup-1"),
        ("accounts", [("QVSectionManagement", "true"),
                      ("talverin.printers.770.sectionName", mfp("Sales-%d" % n)),
                      ("talverin.printers.770.sectionKey", enciphered(n + 2))], "plain"),
        ("authentication", [("QVAuthentication", "True"),
                            ("talverin.printers.770.userName", mfp("ada%d" % n)),
                            ("talverin.printers.770.userKey", enciphered(n + 3)),
                            ("QVAdvancedSecurity", "false")], "nup-3"),
        ("nup-borders", [("com.apple.print.PrintSettings.PMBorder..b.", "true")], "nup-12"),
        ("own-pjl", [("WaitMode", "secure"), ("talverin.printers.770.secureName", name),
                     ("talverin.printers.770.secureKey", enciphered(n + 4)),
                     ("com.apple.print.PrintSettings.PMBorder..b.", "true")], "own-pjl"),
        # PIN jobs join the mix here once the filter has the PIN print path:
        # ("pin", [...their options...], "plain"),
    ]
    return kinds[index % len(kinds)]


class Soak:
    """One soak run: submissions, completion and the checks."""

    def __init__(self, cups, ppd, documents, queues):
        self.cups = cups
        self.documents = documents
        self.queues = [f"qv-soak-{i}" for i in range(queues)]
        self.queue_ppds = {}
        for queue in self.queues:
            self.queue_ppds[queue] = cups.add_queue(queue, ppd, device="qvsoak:" + cups.out_dir)
        self.jobs = {}  # job id -> (index, kind, document, queue)

    def submit(self, index):
        """Submits job `index` with lp; returns its job id."""
        kind, options, document = job_mix(index)
        queue = self.queues[index % len(self.queues)]
        args = [find_program("lp"), "-d", queue, "-t", f"Soak {index} ({kind}) \"q\"",
                "-o", "document-format=" + FILTER_FORMAT]
        for name, value in options:
            args += ["-o", f"{name}={value}"]
        args.append(self.documents[document])
        result = subprocess.run(args, env=self.cups.env, capture_output=True, text=True)
        match = re.search(r"request id is \S+-(\d+)", result.stdout)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"lp refused job {index}: {result.stdout}{result.stderr}")
        return int(match.group(1)), (index, kind, document, queue)

    def submit_all(self, count):
        """Submits every job at once from several submitters."""
        with concurrent.futures.ThreadPoolExecutor(SUBMITTERS) as pool:
            for job, record in pool.map(self.submit, range(count)):
                self.jobs[job] = record

    def wait_all(self):
        """Waits until no job is left to print."""
        deadline = time.monotonic() + ALL_JOBS_TIMEOUT
        while time.monotonic() < deadline:
            result = subprocess.run([find_program("lpstat"), "-W", "not-completed", "-o"],
                                    env=self.cups.env, capture_output=True, text=True)
            if result.returncode == 0 and not result.stdout.strip():
                return
            time.sleep(0.25)
        raise RuntimeError(f"jobs still waiting after {ALL_JOBS_TIMEOUT} s")

    def check(self, filter_program):
        """Checks every job; returns the list of problems."""
        log = self.cups.log_text()
        lines_of = {}
        for line in log.splitlines():
            match = re.search(r"\[Job (\d+)\] ", line)
            if match:
                lines_of.setdefault(int(match.group(1)), []).append(line)

        problems = []
        for job, (index, kind, document, queue) in sorted(self.jobs.items()):
            lines = lines_of.get(job, [])
            where = f"job {job} (#{index}, {kind})"
            if not any("Job completed." in line for line in lines):
                problems.append(f"{where} did not complete")
                continue
            errors = [line for line in lines
                      if line.startswith("E ") or "Sanitizer" in line or "runtime error" in line]
            if errors:
                problems.append(f"{where}: errors in the log:\n    " + "\n    ".join(errors[:5]))
            argv = {}
            for line in lines:
                match = re.search(r'\] argv\[(\d)\]="(.*)"$', line)
                if match:
                    argv[int(match.group(1))] = unescape_log(match.group(2))
            if not all(i in argv for i in range(1, 6)):
                problems.append(f"{where}: the log holds no filter arguments")
                continue
            # Run as the scheduler runs it, with the same leak suppressions.
            lsan = f"suppressions={self.cups.path('conf', 'lsan.supp')}:print_suppressions=0"
            with open(self.documents[document], "rb") as f:
                alone = subprocess.run([filter_program] + [argv[i] for i in range(1, 6)],
                                       stdin=f, capture_output=True,
                                       env=dict(os.environ, PPD=self.queue_ppds[queue],
                                                LSAN_OPTIONS=lsan))
            try:
                with open(os.path.join(self.cups.out_dir, f"job-{job}.prn"), "rb") as f:
                    device = f.read()
            except FileNotFoundError:
                problems.append(f"{where}: no device file")
                continue
            if alone.returncode != 0 or device != alone.stdout:
                problems.append(f"{where}: the device file ({len(device)} bytes) differs from "
                                f"QVFilter's own output ({len(alone.stdout)} bytes, "
                                f"exit {alone.returncode})")
        return problems


def unescape_log(text):
    """A value as cupsd logged it: backslashes before quotes and backslashes,
    and control bytes as a backslash and three octal digits."""
    return re.sub(r"\\([0-7]{3}|.)",
                  lambda m: chr(int(m.group(1), 8)) if len(m.group(1)) == 3 else m.group(1), text)


def peak_memory(folder):
    """The highest peak memory (KiB) any filter run noted, and the runs counted."""
    peaks = []
    for name in os.listdir(folder):
        with open(os.path.join(folder, name)) as f:
            text = f.read().split()
        if text:
            peaks.append(int(text[-1]))
    return (max(peaks) if peaks else 0), len(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True, help="the built QVFilter program")
    parser.add_argument("--ppd", required=True, help="the sample PPD")
    parser.add_argument("--jobs", type=int, default=500, help="jobs to submit (default 500)")
    parser.add_argument("--queues", type=int, default=4, help="queues to spread them over")
    args = parser.parse_args()

    if os.geteuid() != 0:
        print("SKIP: a private cupsd that runs filters as lp needs root")
        return SKIP
    missing = [p for p in ("cupsd", "lp", "lpadmin", "lpstat") if find_program(p) is None]
    if missing or not os.access(GNU_TIME, os.X_OK):
        print("SKIP: missing %s; scripts/setup.sh installs them"
              % " ".join(missing + ([] if os.access(GNU_TIME, os.X_OK) else [GNU_TIME])))
        return SKIP
    lp_user = pwd.getpwnam("lp")
    filter_program = os.path.abspath(args.filter)

    # The queues' QVFilter is a wrapper that measures the real one, installed
    # beside it under another name.
    cups = PrivateScheduler([f"QVFilter.program={filter_program}"],
                            set_env={"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0",
                                     "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"},
                            settings=["MaxJobs 0", "MaxJobsPerPrinter 0", "JobRetryLimit 0"],
                            scripts={"backend/qvsoak": BACKEND})
    memory = cups.path("memory")
    os.mkdir(memory)
    os.chown(memory, lp_user.pw_uid, 0)
    cups.scripts["filter/QVFilter"] = FILTER_WRAPPER.replace("{memory}", memory).replace(
        "{filter}", cups.path("bin", "filter", "QVFilter.program"))
    try:
        with cups:
            documents = make_documents(cups.path("home"))
            soak = Soak(cups, args.ppd, documents, args.queues)
            start = time.monotonic()
            soak.submit_all(args.jobs)
            submitted = time.monotonic()
            soak.wait_all()
            wall = time.monotonic() - start
            problems = soak.check(filter_program)
            peak, runs = peak_memory(memory)
    except (RuntimeError, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}")
        return 1

    kinds = sorted({kind for (_, kind, _, _) in soak.jobs.values()})
    print(f"{args.jobs} jobs over {args.queues} queues ({', '.join(kinds)})")
    print(f"submitted in {submitted - start:.1f} s; all done in {wall:.1f} s: "
          f"{args.jobs / wall:.1f} jobs/s")
    print(f"QVFilter peak memory: {peak} KiB (largest of {runs} runs)")
    if problems:
        print(f"FAIL: {len(problems)} of {args.jobs} jobs")
        for problem in problems[:20]:
            print("  " + problem)
        return 1
    print(f"ok: every job completed, every device file equals QVFilter's own output, "
          f"no filter error in the log")
    return 0


if __name__ == "__main__":
    sys.exit(main())
