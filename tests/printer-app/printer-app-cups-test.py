#!/usr/bin/env python3
"""A private CUPS scheduler with a driverless queue on the Printer Application.

The queue is made as a user makes one, with `lpadmin -m everywhere` against
the application's printer URI; a PostScript job printed to it with `lp`
goes through the scheduler's own conversion and the ipp backend to the
application and reaches its device as a PJL-framed job with the title as
job name and the chosen output bin's feature code.

Needs root and the CUPS programs, like the other scheduler test; skips
(exit status 77) otherwise.
"""

import argparse
import importlib.util
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import papp_support as ps  # noqa: E402


def load_scheduler_module(source):
    """The private scheduler of the CUPS integration test."""
    path = os.path.join(source, "tests", "cups", "cups-scheduler-test.py")
    spec = importlib.util.spec_from_file_location("cups_scheduler_test", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    parser = argparse.ArgumentParser()
    for name in ("--source", "--app", "--cipher-config", "--postscript", "--filter"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    if os.geteuid() != 0:
        ps.skip("cupsd runs its backends as lp only when started as root")
    cups = load_scheduler_module(args.source)
    if cups.find_program("cupsd") is None or cups.find_program("lpadmin") is None:
        ps.skip("the CUPS programs are not installed")
    if not ps.have_ghostscript():
        ps.skip("Ghostscript (gs) is not installed")

    app = ps.PrinterApp(args.source, args.app, args.cipher_config)
    try:
        with cups.PrivateScheduler(args.filter) as scheduler:
            # 1. The driverless queue, made from the printer's own answers.
            made = subprocess.run(
                [cups.find_program("lpadmin"), "-p", "papp", "-E", "-v", app.uri, "-m",
                 "everywhere"], env=scheduler.env, capture_output=True, text=True)
            assert made.returncode == 0, f"lpadmin -m everywhere failed:\n{made.stderr}"
            # The scheduler may still be taking the new queue in (its PPD and
            # filters) when lpadmin returns: wait until it says the queue is
            # enabled and accepting jobs.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                shown = subprocess.run([cups.find_program("lpstat"), "-p", "papp", "-a", "papp"],
                                       env=scheduler.env, capture_output=True, text=True).stdout
                if "enabled" in shown and "accepting requests" in shown:
                    break
                time.sleep(0.2)

            # 2. A job through the queue to the application's device.
            printed = subprocess.run(
                [cups.find_program("lp"), "-d", "papp", "-t", "Driverless", "-o",
                 "output-bin=face-up", args.postscript], env=scheduler.env, capture_output=True,
                text=True)
            assert printed.returncode == 0, printed.stderr
            deadline = time.monotonic() + 90
            path = os.path.join(app.device, "Driverless.prn")
            while time.monotonic() < deadline and not (
                    os.path.exists(path) and app.jobs_done() and os.path.getsize(path) > 0):
                time.sleep(0.5)
            assert os.path.exists(path), ("nothing reached the device:\n" +
                                          scheduler.log_text()[-5000:])
            with open(path, "rb") as f:
                data = f.read()
            header = ps.pjl_header(data)
            assert b'@PJL SET JOBNAME = "Driverless"\n' in header, header
            assert b"%%BeginFeature: *OutputBin FaceUp" in data, "the output bin was lost"
            assert b"%%BeginFeature: *InputSlot Auto" in data, "not from the default tray"
            assert b"QVUSERNAME" not in header and b"BOXHOLDTYPE" not in header, header
            assert data.endswith(ps.UEL)

            # 3. Two copies through the queue: two pages, not one and not four.
            printed = subprocess.run(
                [cups.find_program("lp"), "-d", "papp", "-t", "Copies", "-n", "2",
                 args.postscript], env=scheduler.env, capture_output=True, text=True)
            assert printed.returncode == 0, printed.stderr
            path = os.path.join(app.device, "Copies.prn")
            deadline = time.monotonic() + 90
            while time.monotonic() < deadline and not (
                    os.path.exists(path) and app.jobs_done() and os.path.getsize(path) > 0):
                time.sleep(0.5)
            assert os.path.exists(path), ("the copies job did not reach the device:\n" +
                                          scheduler.log_text()[-5000:])
            with open(path, "rb") as f:
                pages = ps.rendered_pages(f.read(), app.root)
            assert pages == 2, f"two copies rendered as {pages} pages"
        app.stop()
    except BaseException:
        print(app.output()[-8000:])
        raise
    finally:
        app.cleanup()
    print("printer-app driverless queue: all checks passed")


if __name__ == "__main__":
    main()
