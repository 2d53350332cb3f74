#!/usr/bin/env python3
"""Starts the packaged Printer Application, prints one job and stops it.

Runs where the packages are visible as installed (package-check.sh lays the
empty root over /usr in a mount namespace of its own) and the source and build
trees are not: the service program must find everything it needs where the
packages put it. The application starts through the installed run script on a
free loopback port with its state in a temporary folder and a socket device
(a listener of this script) as its printer, with the login the service ships
with left on. One PostScript job goes in with ipptool through the
application's local socket in its state folder (the way local tools reach it
without a login: over TCP, PAPPL asks every client that prints for a login
once an authentication service is set), and the device must receive it
framed in PJL. SIGTERM then stops the application within a few seconds.

    packaged-printer-app.py RUN-SCRIPT DOCUMENT WORK-FOLDER
"""

import os
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

START_TIMEOUT = 30.0
JOB_TIMEOUT = 60.0
STOP_TIMEOUT = 15.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Device:
    """A socket printer on the loopback address that keeps what it receives."""

    def __init__(self):
        self.server = socket.create_server(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        self.data = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            connection, _ = self.server.accept()
            with connection:
                while chunk := connection.recv(65536):
                    with self.lock:
                        self.data += chunk

    def received(self):
        with self.lock:
            return self.data


def main():
    run_script, document, work = sys.argv[1:4]
    device = Device()
    port = free_port()
    state = os.path.join(work, "state")
    log = os.path.join(state, "talverin-printer-app.log")
    env = {k: v for k, v in os.environ.items()
           if k not in ("TALVERIN_PRINTER_APP", "TALVERIN_PPD", "QV_CIPHER_CONFIG")}
    console = open(os.path.join(work, "console.txt"), "wb")
    app = subprocess.Popen([run_script, str(port), f"socket://127.0.0.1:{device.port}", state],
                           env=env, cwd=work, stdout=console, stderr=subprocess.STDOUT)
    uri = f"ipp://localhost:{port}/ipp/print/talverin"
    problems = []

    def output():
        text = open(os.path.join(work, "console.txt"), errors="replace").read()
        if os.path.exists(log):
            text += open(log, errors="replace").read()
        return text

    try:
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            if app.poll() is not None:
                raise AssertionError(f"the application stopped at start ({app.returncode})")
            probe = subprocess.run(["ipptool", "-T", "2", uri, "get-printer-attributes.test"],
                                   capture_output=True)
            if probe.returncode == 0:
                break
            if time.monotonic() > deadline:
                raise AssertionError("the application did not answer on " + uri)
            time.sleep(0.3)
        local = "ipp://{}/ipp/print/talverin".format(
            urllib.parse.quote(os.path.join(state, "talverin-printer-app.sock"), safe=""))
        job = subprocess.run(["ipptool", "-T", "30", "-tf", document, local, "print-job.test"],
                             capture_output=True, text=True)
        if job.returncode != 0:
            raise AssertionError("Print-Job failed:\n" + job.stdout + job.stderr)
        deadline = time.monotonic() + JOB_TIMEOUT
        while b"@PJL EOJ" not in device.received():
            if time.monotonic() > deadline:
                raise AssertionError("the job did not reach the device whole: "
                                     f"{device.received()[:200]!r}")
            time.sleep(0.2)
        data = device.received()
        if b"@PJL JOB" not in data or b"%!PS" not in data:
            problems.append(f"the device received no PJL-framed PostScript: {data[:200]!r}")
    except AssertionError as error:
        problems.append(str(error))
    finally:
        if app.poll() is None:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(timeout=STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                problems.append(f"SIGTERM did not stop the application within {STOP_TIMEOUT} s")
                app.kill()
                app.wait()
        console.close()
    for problem in problems:
        print("FAIL:", problem)
    if problems:
        print(output())
        return 1
    print("ok: the packaged Printer Application started, printed a job and stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
