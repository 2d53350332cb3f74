#!/usr/bin/env python3
"""Jobs and pages per second through the Printer Application and through a
private CUPS queue with QVFilter, on the same documents in the same run, with
1 and with 8 clients at once; and the application's resident memory, idle and
at its peak.

    printer-app-throughput.py --source DIR --app talverin-printer-app --filter QVFilter [--jobs N]

The documents: a one-page and a ten-page PostScript letter and a one-page PDF,
in turn. The application prints to a file device; the CUPS queue (the sample
PPD: pstops, or pdftops then pstops, then QVFilter) to a file. Each figure is
from the first submission to the end of the last job. The CUPS road needs
root (cupsd runs filters as lp); without it only the application is measured.
"""

import argparse
import concurrent.futures
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    except (OSError, StopIteration):
        return 0


def run_clients(count, clients, submit):
    """Runs `submit(i)` for every job from `clients` threads."""
    with concurrent.futures.ThreadPoolExecutor(clients) as pool:
        list(pool.map(submit, range(count)))


def measure_app(ps, ipp, args, documents, clients, peak):
    """Seconds for args.jobs jobs through a running application."""
    app = measure_app.app
    printer = ipp.Printer(app.port)

    def submit(i):
        name, fmt, path, _ = documents[i % len(documents)]
        with open(path, "rb") as f:
            data = f.read()
        response = printer.print_job(data, fmt, name=f"bench-{clients}-{i}",
                                     job_attrs=[("keyword", "media", "iso_a4_210x297mm")])
        assert response.ok, response

    stop = threading.Event()

    def sample():
        while not stop.is_set():
            peak[0] = max(peak[0], resident_kib(app.process.pid))
            time.sleep(0.05)
    sampler = threading.Thread(target=sample)
    sampler.start()
    start = time.monotonic()
    run_clients(args.jobs, clients, submit)
    while printer.jobs("not-completed"):
        time.sleep(0.02)
    seconds = time.monotonic() - start
    stop.set()
    sampler.join()
    ended = printer.jobs("completed")
    return seconds, sum(1 for _ in ended)


def measure_cups(cups, args, documents, clients, find_program):
    def submit(i):
        _, fmt, path, _ = documents[i % len(documents)]
        subprocess.run([find_program("lp"), "-d", "bench", "-t", f"bench-{clients}-{i}",
                        "-o", "media=A4", path], env=cups.env, check=True,
                       capture_output=True)
    start = time.monotonic()
    run_clients(args.jobs, clients, submit)
    while True:
        result = subprocess.run([find_program("lpstat"), "-W", "not-completed", "-o"],
                                env=cups.env, capture_output=True, text=True)
        if result.returncode == 0 and not result.stdout.strip():
            break
        time.sleep(0.02)
    seconds = time.monotonic() - start
    completed = len(re.findall(r"\[Job \d+\] Job completed", cups.log_text()))
    return seconds, completed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--filter", required=True)
    parser.add_argument("--jobs", type=int, default=60)
    args = parser.parse_args()
    tests = os.path.join(args.source, "tests", "printer-app")
    sys.path.insert(0, tests)
    ps = load(os.path.join(tests, "papp_support.py"), "papp_support")
    ipp = load(os.path.join(tests, "ipp_wire.py"), "ipp_wire")
    cipher = os.path.join(args.source, "resources", "qv-cipher.sample.conf")

    work = os.path.join("/tmp", f"qv-throughput-{os.getpid()}")
    os.makedirs(work)
    os.chmod(work, 0o755)
    try:
        one, ten = os.path.join(work, "one.ps"), os.path.join(work, "ten.ps")
        # The letters of the application-against-CUPS benchmark.
        jobs = load(os.path.join(HERE, "printer-app-bench.py"), "printer_app_bench")
        jobs.write_job(one, 1)
        jobs.write_job(ten, 10)
        pdf = os.path.join(work, "one.pdf")
        shutil.copyfile(os.path.join(args.source, "tests", "fixtures", "printer-app",
                                     "one-page.pdf"), pdf)
        for path in (one, ten, pdf):
            os.chmod(path, 0o644)
        documents = [("one", "application/postscript", one, 1),
                     ("ten", "application/postscript", ten, 10),
                     ("pdf", "application/pdf", pdf, 1)]
        pages_per_round = sum(d[3] for d in documents)
        pages = args.jobs // len(documents) * pages_per_round + sum(
            d[3] for d in documents[:args.jobs % len(documents)])
        print(f"{args.jobs} jobs a run ({pages} pages): one- and ten-page PostScript letters "
              "and a one-page PDF in turn")
        rows = []

        # 1. The application.
        app = ps.PrinterApp(args.source, args.app, cipher)
        measure_app.app = app
        try:
            time.sleep(1)
            idle = resident_kib(app.process.pid)
            peak = [idle]
            for clients in (1, 8):
                seconds, _ = measure_app(ps, ipp, args, documents, clients, peak)
                rows.append(("application", clients, seconds))
            app.stop()
        finally:
            app.cleanup()

        # 2. The CUPS queue, if the scheduler can run filters as lp.
        private_cupsd = load(os.path.join(args.source, "scripts", "private_cupsd.py"), "pcups")
        if os.geteuid() == 0 and not private_cupsd.missing_programs():
            with private_cupsd.PrivateScheduler([args.filter],
                                                settings=["MaxJobs 0"]) as cups:
                cups.add_queue("bench", os.path.join(args.source, "ppd", "TALVERIN-770.ppd"))
                for clients in (1, 8):
                    seconds, _ = measure_cups(cups, args, documents, clients,
                                              private_cupsd.find_program)
                    rows.append(("cupsd + QVFilter", clients, seconds))
        else:
            print("CUPS queue: not measured (needs root and the CUPS programs)")

        print(f"{'road':<18} {'clients':>7} {'seconds':>8} {'jobs/s':>8} {'pages/s':>8}")
        for road, clients, seconds in rows:
            print(f"{road:<18} {clients:>7} {seconds:>8.2f} {args.jobs / seconds:>8.1f} "
                  f"{pages / seconds:>8.1f}")
        print(f"application resident memory: idle {idle / 1024:.1f} MiB, "
              f"peak {peak[0] / 1024:.1f} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
