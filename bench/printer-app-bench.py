#!/usr/bin/env python3
"""The Printer Application against a CUPS queue with QVFilter: a 200-page
PostScript job through each, and the idle application's memory.

    printer-app-bench.py --source DIR --app talverin-printer-app --filter QVFilter [--pages N]

Prints the seconds from submission to the end of the job on both roads, their
ratio (target: the application at most 1.5 times the queue) and the resident
memory of the idle application (target: under 20 MiB). The CUPS road needs
root (cupsd runs filters as lp); without it only the application is measured.
"""

import argparse
import importlib.util
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def write_job(path, pages):
    """A structured PostScript job of text pages."""
    with open(path, "w") as f:
        f.write(f"%!PS-Adobe-3.0\n%%Title: (bench)\n%%Pages: {pages}\n%%EndComments\n"
                "%%BeginProlog\n%%EndProlog\n")
        for page in range(1, pages + 1):
            f.write(f"%%Page: {page} {page}\n/Times-Roman findfont 11 scalefont setfont\n")
            for line in range(50):
                f.write(f"72 {780 - 14 * line} moveto (Page {page}, line {line}: "
                        "the quick brown fox jumps over the lazy dog) show\n")
            f.write("showpage\n")
        f.write("%%Trailer\n%%EOF\n")


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--filter", required=True)
    parser.add_argument("--pages", type=int, default=200)
    args = parser.parse_args()
    ps = load(os.path.join(args.source, "tests", "printer-app", "papp_support.py"), "ps")
    cipher = os.path.join(args.source, "resources", "qv-cipher.sample.conf")
    work = tempfile.mkdtemp(prefix="qv-bench-")
    job = os.path.join(work, "job.ps")
    write_job(job, args.pages)
    print(f"job: {args.pages} pages, {os.path.getsize(job) / 1048576:.1f} MiB of PostScript")

    # 1. The application: idle memory, then the job from submission to its end.
    app = ps.PrinterApp(args.source, args.app, cipher)
    try:
        time.sleep(1)
        idle = resident_kib(app.process.pid)
        print(f"idle application: {idle / 1024:.1f} MiB resident (target < 20 MiB)")
        test = ps.write_test(app.root, "bench", ps.print_job_test("bench", "application/postscript"))
        start = time.monotonic()
        result = app.ipp(test, document=job)
        assert result.returncode == 0, result.stdout
        while not app.jobs_done():
            time.sleep(0.05)
        app_seconds = time.monotonic() - start
        size = os.path.getsize(os.path.join(app.device, "bench.prn"))
        print(f"application: {app_seconds:.2f} s ({size / 1048576:.1f} MiB to the device)")
        app.stop()
    finally:
        app.cleanup()

    # 2. A CUPS queue with the sample PPD: pstops, then QVFilter.
    if os.geteuid() != 0:
        print("CUPS queue: not measured (needs root)")
        return
    cups = load(os.path.join(args.source, "tests", "cups", "cups-scheduler-test.py"), "cups")
    with cups.PrivateScheduler(args.filter) as scheduler:
        scheduler.add_queue("bench", os.path.join(args.source, "ppd", "TALVERIN-770.ppd"))
        start = time.monotonic()
        data = scheduler.print_job("bench", job, "bench", [])
        cups_seconds = time.monotonic() - start
    print(f"CUPS queue with QVFilter: {cups_seconds:.2f} s ({len(data) / 1048576:.1f} MiB)")
    ratio = app_seconds / cups_seconds
    print(f"ratio application / CUPS: {ratio:.2f} (target <= 1.5)")


if __name__ == "__main__":
    sys.exit(main())
