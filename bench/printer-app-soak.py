#!/usr/bin/env python3
"""Soak of the Printer Application: many jobs of every kind from several
clients at once, with cancels and one restart in the middle.

    printer-app-soak.py --source DIR --app talverin-printer-app [--jobs 500] [--clients 8]
                        [--formats postscript,pdf,jpeg,raster]

The application runs on a loopback port with a socket device: a listener in
this script that keeps each connection (one job) apart. Jobs are PostScript,
PDF, JPEG and PWG raster (raster retried while the printer answers busy, as
CUPS's ipp backend does), some with a PIN (job-password), some stored in a
document box, some cancelled while the device receives them (the device
reads those slowly), some that must be aborted (a document that is not what
its format says). Halfway, the clients pause, the application is stopped
with SIGTERM and started again on the same state folder, and the clients go
on.

Checked once every job has ended: each ends completed, cancelled or aborted as
asked (a PIN job left waiting by the restart may be aborted: its PIN is gone);
no job reaches the device whole twice; every delivery of a PIN job is held
under a PIN (no PIN job prints unheld); no job outside the cancelled ones
reaches the device cut short. A watchdog fails the soak when no job ends for
--stall seconds or the whole run passes --deadline. Printed: jobs per second,
the stop time, and the application's resident memory (after the first jobs,
at its peak and at the end of each run): memory is flat when the end is
within a quarter (plus 8 MiB) of the early figure.

Exit status 0 when every check passes, 1 otherwise, 77 without the tools.
"""

import argparse
import importlib.util
import os
import random
import signal
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
UEL = b"\x1b%-12345X"
BUSY = 0x0507
MIB = 1024 * 1024


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


JOB_START = UEL + b"@PJL JOB\n"
JOB_NAME = b'@PJL SET JOBNAME = "'


class Device:
    """The socket device. PAPPL keeps it open while jobs follow each other, so
    a connection carries one job after another: each begins with the job
    line. Jobs named "...-cancel" are read slowly."""

    def __init__(self, slow_marker=b"-cancel", slow_rate=MIB):
        self.slow_marker = slow_marker
        self.slow_rate = slow_rate
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 128 * 1024)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(16)
        self.port = self.server.getsockname()[1]
        self.streams = []
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            threading.Thread(target=self._read, args=(conn,), daemon=True).start()

    def _read(self, conn):
        data = bytearray()
        with self.lock:
            self.streams.append(data)
        slow = False
        with conn:
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                with self.lock:
                    data += chunk
                # The job whose name was seen last is the one being received.
                at = data.rfind(JOB_NAME, max(0, len(data) - len(chunk) - 512))
                if at >= 0:
                    end = data.find(b'"', at + len(JOB_NAME))
                    slow = self.slow_marker in data[at:end]
                if slow:
                    time.sleep(len(chunk) / self.slow_rate)

    def settle(self, quiet=3.0, limit=120.0):
        """Waits until nothing more arrives: a slowly read job may still hold
        later jobs' bytes in the connection."""
        deadline = time.monotonic() + limit
        last, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            with self.lock:
                total = sum(len(s) for s in self.streams)
            if total != last:
                last, since = total, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.2)

    def deliveries(self):
        """Every job the device received, whole or cut short."""
        jobs = []
        with self.lock:
            streams = [bytes(s) for s in self.streams]
        for data in streams:
            starts = []
            at = data.find(JOB_START)
            while at >= 0:
                starts.append(at)
                at = data.find(JOB_START, at + 1)
            for i, start in enumerate(starts):
                jobs.append(data[start:starts[i + 1] if i + 1 < len(starts) else len(data)])
        return jobs


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    except (OSError, StopIteration):
        return 0


class Soak:
    def __init__(self, args, ps, ipp, documents_test):
        self.args, self.ps, self.ipp, self.docs = args, ps, ipp, documents_test
        self.device = Device()
        self.lock = threading.Lock()
        self.records = {}  # name -> dict(kind, format, expect, job_id, canceled, run, error)
        self.running = threading.Event()
        self.running.set()
        self.in_flight = 0
        self.ended_at = time.monotonic()
        self.failures = []
        self.memory = []  # per run: (early, peak, end)
        self.stop_seconds = None

    # -- documents ----------------------------------------------------------
    def make_documents(self, folder):
        d = self.docs
        with open(self.args.postscript, "rb") as f:
            small_ps = f.read()
        big_ps = d.big_postscript(os.path.join(folder, "cancel.ps"), 24)
        raster_rows = [bytes([255]) * 200 + bytes(120) + bytes([255]) * 275 for _ in range(842)]
        raster = b"RaS2" + b"".join(d.pwg_header(595, 842) + d.pwg_lines(raster_rows)
                                    for _ in range(2))
        with open(self.args.pdf, "rb") as f:
            pdf = f.read()
        with open(self.args.jpeg, "rb") as f:
            jpeg = f.read()
        self.documents = {
            "postscript": ("application/postscript", small_ps),
            "pdf": ("application/pdf", pdf),
            "jpeg": ("image/jpeg", jpeg),
            "raster": ("image/pwg-raster", raster),
            "cancel": ("application/postscript", big_ps),
            "not-a-pdf": ("application/pdf", b"plain words, not a PDF\n"),
        }

    def plan(self, index):
        """(kind, document key, extra job attributes, operation attributes, expected end)."""
        rng = random.Random(index)
        a4 = ("keyword", "media", "iso_a4_210x297mm")
        if index % 25 == 7:
            return "cancel", "cancel", [a4], [], "canceled"
        if index % 50 == 13:
            return "abort", "not-a-pdf", [a4], [], "aborted"
        formats = self.args.formats.split(",")
        fmt = formats[index % len(formats)]
        extra, op = [a4], []
        kind = fmt
        if index % 5 == 1:
            kind += "-pin"
            op.append(("octetString", "job-password", b"%04d" % (index % 10000)))
            op.append(("keyword", "job-password-encryption", "none"))
        elif index % 5 == 2:
            kind += "-box"
            extra += [("integer", "box-number", rng.randint(1, 99)),
                      ("name", "box-file-name", f"soak [{index}] a\\b")]
        return kind, fmt, extra, op, "completed"

    # -- clients ------------------------------------------------------------
    def submit(self, printer, index):
        kind, key, job_attrs, op_attrs, expect = self.plan(index)
        name = f"soak-{index:04d}-{kind}"
        fmt, document = self.documents[key]
        record = {"kind": kind, "expect": expect, "job_id": None, "canceled": False,
                  "error": None, "pin": "-pin" in kind, "caught": False, "before": None}
        with self.lock:
            self.records[name] = record
        deadline = time.monotonic() + 300
        while True:
            response = printer.print_job(document, fmt, name=name, job_attrs=job_attrs,
                                         operation_attrs=op_attrs)
            if response.status == BUSY and time.monotonic() < deadline:
                time.sleep(0.05)  # the printer streams one raster job at a time
                continue
            break
        if not response.ok:
            record["error"] = f"refused: 0x{response.status:04x} {response.first('status-message')}"
            return
        record["job_id"] = response.first("job-id")
        if expect == "canceled":
            self.cancel_when_processing(printer, record)

    def cancel_when_processing(self, printer, record):
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            state = printer.job_state(record["job_id"])
            if state == "processing":
                time.sleep(0.3)
                response = printer.cancel(record["job_id"])
                record["canceled"] = response.ok
                if not response.ok:
                    record["expect"] = "completed"  # too late: it printed
                return
            if state in ("completed", "aborted", "canceled"):
                record["expect"] = state if state != "aborted" else "canceled"
                return
            time.sleep(0.05)
        record["error"] = "never processing"

    def client(self, queue):
        while True:
            self.running.wait()
            with self.lock:
                if not queue:
                    return
                index = queue.pop(0)
                self.in_flight += 1
            try:
                self.submit(self.ipp.Printer(self.port), index)
            except Exception as error:  # noqa: BLE001 - every failure is a finding
                with self.lock:
                    name = next((n for n in self.records if n.startswith(f"soak-{index:04d}")),
                                f"soak-{index:04d}")
                    self.records.setdefault(name, {"kind": "?", "expect": "?", "job_id": None,
                                                   "canceled": False, "pin": False})
                    self.records[name]["error"] = repr(error)
            finally:
                with self.lock:
                    self.in_flight -= 1

    # -- the application ----------------------------------------------------
    def start_app(self, state_folder=None):
        options = ("-o", "max-document-size=64")
        app = self.ps.PrinterApp(self.args.source, self.args.app, self.args.cipher_config,
                                 options=options, device=f"socket://127.0.0.1:{self.device.port}")
        return app

    def restart(self):
        """Pauses the clients, stops the application, starts it on the same state."""
        self.running.clear()
        while True:
            with self.lock:
                if self.in_flight == 0:
                    break
            time.sleep(0.05)
        # What ended before the restart is read now (the restarted application
        # need not remember it); what had not ended is caught by the restart.
        printer = self.ipp.Printer(self.port)
        with self.lock:
            records = [r for r in self.records.values() if r.get("job_id")]
        for record in records:
            state = printer.job_state(record["job_id"])
            if state in ("completed", "canceled", "aborted"):
                record["before"] = state
            else:
                record["caught"] = True
        self.memory[-1]["end"] = resident_kib(self.memory[-1]["pid"])
        start = time.monotonic()
        self.app.process.send_signal(signal.SIGTERM)
        try:
            self.app.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.failures.append("the application did not stop within 120 s of SIGTERM")
            os.killpg(self.app.process.pid, signal.SIGKILL)
            self.app.process.wait()
        self.stop_seconds = time.monotonic() - start
        env_app = self.app
        env_app.process = subprocess.Popen(
            [os.path.join(self.args.source, "scripts", "run-printer-app.sh"), str(self.port),
             f"socket://127.0.0.1:{self.device.port}", env_app.state,
             # As the first start: the administrative login off (loopback
             # only), else every request after the restart is answered 401.
             "-o", "auth-service=none", "-o", "max-document-size=64"],
            env=dict(os.environ, TALVERIN_PRINTER_APP=self.args.app,
                     QV_CIPHER_CONFIG=self.args.cipher_config, TALVERIN_LOG_LEVEL="debug",
                     TALVERIN_PPD=os.path.join(self.args.source, "ppd", "TALVERIN-770.ppd")),
            stdout=open(os.path.join(env_app.root, "console-2.txt"), "wb"),
            stderr=subprocess.STDOUT, start_new_session=True)
        env_app.wait_ready()
        with self.lock:
            self.run_start = len(self.records)
        self.memory.append({"pid": env_app.process.pid, "early": 0, "peak": 0, "end": 0})
        self.running.set()

    def finish_memory(self):
        self.memory[-1]["end"] = resident_kib(self.memory[-1]["pid"]) or self.memory[-1]["end"]

    def watch(self, total):
        """Memory samples, the stall watchdog and the deadline."""
        start = time.monotonic()
        seen_done = -1
        last_progress = time.monotonic()
        printer = self.ipp.Printer(self.port)
        while True:
            time.sleep(1)
            current = self.memory[-1]
            rss = resident_kib(current["pid"])
            current["peak"] = max(current["peak"], rss)
            with self.lock:
                submitted = len(self.records)
            if rss and not current["early"] and submitted >= self.run_start + min(50, total // 4):
                current["early"] = rss
            try:
                done = sum(1 for _, state in printer.jobs("completed"))
            except OSError:
                done = seen_done
            if done != seen_done:
                seen_done, last_progress = done, time.monotonic()
            if time.monotonic() - last_progress > self.args.stall:
                raise RuntimeError(f"watchdog: no job ended for {self.args.stall} s "
                                   f"({done} ended, {submitted} submitted)")
            if time.monotonic() - start > self.args.deadline:
                raise RuntimeError(f"watchdog: the soak passed its {self.args.deadline} s")
            if self.finished.is_set():
                try:
                    pending = printer.jobs("not-completed")
                except OSError:
                    continue
                if not pending:
                    return

    # -- checks -------------------------------------------------------------
    def check(self):
        printer = self.ipp.Printer(self.port)
        self.device.settle()
        deliveries = {}
        for data in self.device.deliveries():
            at = data.find(JOB_NAME)
            name = data[at + len(JOB_NAME):data.find(b'"', at + len(JOB_NAME))] if at >= 0 else b""
            deliveries.setdefault(name.decode("utf-8", "replace"), []).append(data)
        for name, record in sorted(self.records.items()):
            got = deliveries.get(name, [])
            whole = [d for d in got if d.endswith(UEL + b"@PJL EOJ\n" + UEL)]
            if record.get("error"):
                self.failures.append(f"{name}: {record['error']}")
                continue
            state = record["before"]
            if state is None:
                # The job as the running application knows it: the same job
                # only if the name matches (a restart may reuse a number).
                attrs = printer.job(record["job_id"], ("job-state", "job-name"))
                known = attrs.first("job-name")
                if known != name:
                    self.failures.append(
                        f"{name}: job {record['job_id']} " + ("is unknown" if known is None else
                                                              f"now names {known}")
                        + (" after the restart" if record["caught"] else ""))
                    continue
                state = self.ipp.JOB_STATES.get(attrs.first("job-state"), "unknown")
            expect = record["expect"]
            allowed = {expect}
            if record["caught"]:
                # A job the restart caught may end aborted (its PIN is gone, or
                # it was processing), never printed unheld or twice.
                allowed.add("aborted")
            if state not in allowed:
                self.failures.append(f"{name}: ended {state}, expected {expect}")
            if len(whole) > 1:
                self.failures.append(f"{name}: reached the device whole {len(whole)} times")
            if state == "completed" and not whole:
                self.failures.append(f"{name}: completed but never reached the device whole"
                                     f" ({len(got)} cut short"
                                     + (f", ending {got[-1][-40:]!r})" if got else ")"))
            if state != "completed" and whole:
                self.failures.append(f"{name}: {state} but printed")
            if record["pin"] and any(b"@PJL SET HOLD = ON" not in d[:8192] for d in got):
                self.failures.append(f"{name}: a PIN job reached the device unheld")
            if state in ("completed",) and len(got) > len(whole) and not record["canceled"]:
                self.failures.append(f"{name}: cut short on the device")

    def run(self):
        self.app = self.start_app()
        self.port = self.app.port
        self.memory.append({"pid": self.app.process.pid, "early": 0, "peak": 0, "end": 0})
        self.run_start = 0
        self.finished = threading.Event()
        try:
            self.make_documents(self.app.root)
            queue = list(range(self.args.jobs))
            start = time.monotonic()
            clients = [threading.Thread(target=self.client, args=(queue,), daemon=True)
                       for _ in range(self.args.clients)]
            for thread in clients:
                thread.start()

            def restarter():
                while True:
                    with self.lock:
                        if len(self.records) >= self.args.jobs // 2:
                            break
                    time.sleep(0.1)
                self.restart()

            restart_thread = threading.Thread(target=restarter, daemon=True)
            restart_thread.start()

            def closer():
                for thread in clients:
                    thread.join()
                restart_thread.join()
                self.finished.set()
            threading.Thread(target=closer, daemon=True).start()
            self.watch(self.args.jobs)
            wall = time.monotonic() - start
            self.check()
            self.finish_memory()
            self.app.stop()
        except (RuntimeError, AssertionError) as error:
            print(f"FAIL: {error}")
            print(self.app.output()[-4000:])
            return 1
        finally:
            if not os.environ.get("SOAK_KEEP"):
                self.app.cleanup()
            else:
                print("kept", self.app.root)

        kinds = {}
        for record in self.records.values():
            kinds[record["kind"]] = kinds.get(record["kind"], 0) + 1
        print(f"{len(self.records)} jobs from {self.args.clients} clients: "
              + ", ".join(f"{n} {k}" for k, n in sorted(kinds.items())))
        print(f"all ended in {wall:.1f} s: {len(self.records) / wall:.1f} jobs/s; "
              f"stop on SIGTERM took {self.stop_seconds:.1f} s")
        for run, figures in enumerate(self.memory, 1):
            early, peak, end = figures["early"], figures["peak"], figures["end"]
            flat = end <= early * 1.25 + 8192
            print(f"run {run}: resident memory {early / 1024:.1f} MiB after the first jobs, "
                  f"peak {peak / 1024:.1f} MiB, end {end / 1024:.1f} MiB "
                  f"({'flat' if flat else 'GROWING'})")
            if not flat and early:
                self.failures.append(f"run {run}: memory grew from {early} to {end} KiB")
        if self.failures:
            print(f"FAIL: {len(self.failures)} problems")
            for failure in self.failures[:30]:
                print("  " + failure)
            return 1
        print("ok: every job ended as asked, none printed twice, no PIN job unheld")
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--jobs", type=int, default=500)
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--formats", default="postscript,pdf,jpeg,raster",
                        help="document formats in the mix, comma-separated")
    parser.add_argument("--stall", type=float, default=90)
    parser.add_argument("--deadline", type=float, default=1200)
    args = parser.parse_args()
    tests = os.path.join(args.source, "tests", "printer-app")
    sys.path.insert(0, tests)
    ps = load(os.path.join(tests, "papp_support.py"), "papp_support")
    ipp = load(os.path.join(tests, "ipp_wire.py"), "ipp_wire")
    documents_test = load(os.path.join(tests, "printer-app-documents-test.py"), "documents")
    if subprocess.run(["which", "pdftops"], capture_output=True).returncode != 0:
        print("SKIP: pdftops is not installed")
        return SKIP
    args.cipher_config = os.path.join(args.source, "resources", "qv-cipher.sample.conf")
    args.postscript = os.path.join(args.source, "scripts", "demo", "sample-job.ps")
    args.pdf = os.path.join(args.source, "tests", "fixtures", "printer-app", "one-page.pdf")
    args.jpeg = os.path.join(args.source, "tests", "fixtures", "printer-app", "picture.jpg")
    return Soak(args, ps, ipp, documents_test).run()


if __name__ == "__main__":
    sys.exit(main())
