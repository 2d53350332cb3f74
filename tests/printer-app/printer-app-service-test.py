#!/usr/bin/env python3
"""The Printer Application as an administrator runs it as a service.

Checked, against the application on loopback:
- locked down by default: it listens on loopback only, its administrative
  pages ask for a login, file: devices outside the allowed folder are refused
  (also through the local command line), the driver's capability attributes
  replace PAPPL's rather than follow them, and start-ups that would open it
  up are refused with a message;
- without the Avahi daemon or a system bus, the "Add Printer" page is served
  and a job for a dnssd: device fails to find it, the application running on;
- under load: while one large job prints to a slow device, 80 concurrent
  Print-Job requests (half PWG raster, half PostScript) all get an answer in
  time, the web interface answers meanwhile, and every accepted job prints;
- stop and restart: with the device unreachable, SIGTERM ends the
  application within seconds; at the next start the job that was printing is
  aborted, the restored jobs print by themselves, oldest first.

Skips (exit status 77) without Ghostscript, which makes the raster pages.
"""

import argparse
import concurrent.futures
import http.client
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import papp_support as ps  # noqa: E402


class SlowDevice:
    """A socket printer on loopback that keeps what each connection sent and
    reads slowly until told to hurry."""

    def __init__(self, port=None):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        # Small buffers, so that a slow reader holds the sender back soon.
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.server.bind(("127.0.0.1", port or 0))
        self.port = self.server.getsockname()[1]
        self.server.listen(8)
        self.server.settimeout(0.5)
        self.jobs = []
        self.slow = threading.Event()
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    @property
    def uri(self):
        return f"socket://127.0.0.1:{self.port}"

    def run(self):
        while not self.stopping.is_set():
            try:
                connection, _ = self.server.accept()
            except OSError:
                continue
            data = bytearray()
            with connection:
                while True:
                    chunk = connection.recv(1024 if self.slow.is_set() else 1 << 20)
                    if not chunk:
                        break
                    data += chunk
                    if self.slow.is_set():
                        time.sleep(0.05)
            self.jobs.append(bytes(data))

    def close(self):
        self.stopping.set()
        self.thread.join(timeout=10)
        self.server.close()


def http_status(port, path, timeout=10):
    connection = http.client.HTTPConnection("localhost", port, timeout=timeout)
    try:
        connection.request("GET", path)
        return connection.getresponse().status
    finally:
        connection.close()


def marked_postscript(folder, name, marker, filler_lines=0):
    """A small PostScript document whose comment names it on the device."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n")
        f.write(f"% qv-marker {marker}\n")
        for _ in range(filler_lines):
            f.write("% filler to keep a slow device busy for a while ....................\n")
        f.write("/Helvetica findfont 24 scalefont setfont 72 720 moveto (page) show\n")
        f.write("showpage\n%%EOF\n")
    return path


def markers(device_jobs):
    """The markers of the documents that reached the device, in order (PAPPL
    may send consecutive jobs over one connection)."""
    found = []
    for data in device_jobs:
        at = data.find(b"% qv-marker ")
        while at >= 0:
            found.append(data[at + 12:data.index(b"\n", at)].decode())
            at = data.find(b"% qv-marker ", at + 1)
    return found


def job_state(app, job_id):
    text = ps.job_attributes_text(app, job_id)
    for line in text.splitlines():
        if "job-state (enum) =" in line:
            return line.split("=")[-1].strip()
    return None


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.2)
    raise AssertionError(f"{what} within {timeout} seconds")


def app_binary_run(args, extra, env_extra=None):
    """Runs the program's server with options that must be refused at start."""
    state = os.path.join(args.work, "refused-state")
    env = ps.sanitizer_env(dict(os.environ, TALVERIN_STATE_DIR=state,
                                TALVERIN_PPD=os.path.join(args.source, "ppd", "TALVERIN-770.ppd"),
                                **(env_extra or {})))
    return subprocess.run([args.app, "server", "-o", f"server-port={ps.free_port()}", *extra],
                          env=env, capture_output=True, text=True, timeout=30)


def check_lockdown(args):
    # 1. Start-ups that would open the application up are refused, saying why.
    refused = (
        (["-o", "listen-hostname=*", "-o", "auth-service=none"], {}, "auth-service=none"),
        ([], {"TALVERIN_LISTEN_HOSTNAME": "0.0.0.0", "TALVERIN_AUTH_SERVICE": "none"},
         "auth-service=none"),
        (["-o", "admin-group=no-such-group-qv"], {}, "no-such-group-qv"),
        (["-o", "file-device-folder=/no/such/folder"], {}, "/no/such/folder"),
    )
    for extra, env_extra, reason in refused:
        result = app_binary_run(args, extra, env_extra)
        assert result.returncode != 0, f"{extra} {env_extra}: started anyway"
        assert reason in result.stderr, f"{extra} {env_extra}: no reason given:\n{result.stderr}"

    # 2. As shipped: loopback only, a login for administration.
    app = ps.PrinterApp(args.source, args.app, args.cipher_config, admin_login=True)
    try:
        for path in ("/config", "/addprinter", "/talverin/printing"):
            status = http_status(app.port, path)
            assert status == 401, f"GET {path} answered {status} without a login"
        assert http_status(app.port, "/") == 200

        # Printing needs no login, as on any printer, while administration
        # over IPP still does.
        document = marked_postscript(app.root, "open.ps", "printed-without-login")
        printed = app.ipp(ps.write_test(app.root, "open", ps.print_job_test(
            "open", "application/postscript")), document=document, verbose=True)
        assert printed.returncode == 0, "a job without a login was refused:\n" + printed.stdout

        def device_jobs():
            found = []
            for name in app.device_files():
                with open(os.path.join(app.device, name), "rb") as f:
                    found.append(f.read())
            return found

        wait_until(lambda: "printed-without-login" in markers(device_jobs()), 60,
                   "the job without a login did not reach the device")
        paused = app.ipp(ps.write_test(app.root, "pause", PAUSE_PRINTER), verbose=True)
        assert "status-code = client-error-not-authenticated" in paused.stdout, \
            "Pause-Printer without a login:\n" + paused.stdout

        listening = listening_addresses(app.port)
        assert listening and all(a in ("127.0.0.1", "::1") for a in listening), listening

        # 3. file: devices: through the local command line, which needs no
        #    login, only the folder of the run script's device is allowed.
        #    The file outside exists, as the files an attacker would append
        #    to do.
        env = ps.sanitizer_env(dict(os.environ, TALVERIN_STATE_DIR=app.state))
        outside = os.path.join(app.root, "outside.txt")
        with open(outside, "w") as f:
            f.write("keep\n")
        for name, uri, allowed in (("evil", "file://" + outside, False),
                                   ("climb", f"file://{app.device}/../outside.txt", False),
                                   ("inside", f"file://{app.device}", True)):
            result = subprocess.run([args.app, "add", "-d", name, "-m", "talverin_770",
                                     "-v", uri], env=env, capture_output=True, text=True,
                                    timeout=30)
            listed = subprocess.run([args.app, "printers"], env=env, capture_output=True,
                                    text=True, timeout=30).stdout.split()
            assert (name in listed) == allowed, f"{uri}: allowed={allowed}, printers {listed}"
            if not allowed:
                assert result.returncode != 0, f"{uri}: the command line reported success"
        with open(outside) as f:
            assert f.read() == "keep\n", "a file device wrote outside its folder"
        assert app.log().count("Refusing the device: the file device") == 2, app.log()[-3000:]

        # 4. The driver's finishings replace PAPPL's: one attribute, the
        #    finisher's values.
        attrs = app.ipp("get-printer-attributes", verbose=True).stdout
        assert attrs.count("finishings-supported (") == 1, "finishings-supported twice"
        app.stop()
    except BaseException:
        print(app.output()[-6000:])
        raise
    finally:
        app.cleanup()


PAUSE_PRINTER = """
{
  NAME "Pause-Printer without a login"
  OPERATION Pause-Printer
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name mallory
  STATUS client-error-not-authenticated
}
"""


def listening_addresses(port):
    """The local addresses with a listening TCP socket on `port`."""
    found = []
    for name, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        if not os.path.exists(name):
            continue
        with open(name) as f:
            next(f)
            for line in f:
                fields = line.split()
                address, hex_port = fields[1].split(":")
                if int(hex_port, 16) != port or fields[3] != "0A":
                    continue
                raw = bytes.fromhex(address)
                if width == 8:
                    found.append(socket.inet_ntop(socket.AF_INET, raw[::-1]))
                else:
                    words = b"".join(raw[i:i + 4][::-1] for i in range(0, 16, 4))
                    found.append(socket.inet_ntop(socket.AF_INET6, words))
    return found


def check_without_avahi(args):
    app = ps.PrinterApp(args.source, args.app, args.cipher_config,
                        extra_env={"DBUS_SYSTEM_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
    try:
        # 1. The device list of the "Add Printer" page browses for printers.
        assert http_status(app.port, "/addprinter") == 200
        assert app.process.poll() is None, "the application ended on /addprinter"

        # 2. Printing to a DNS-SD device resolves its name first.
        env = ps.sanitizer_env(dict(os.environ, TALVERIN_STATE_DIR=app.state))
        subprocess.run([args.app, "add", "-d", "dns", "-m", "talverin_770", "-v",
                        "dnssd://Office%20Printer._ipp._tcp.local./?uuid=1234"],
                       env=env, check=True, capture_output=True, timeout=30)
        document = marked_postscript(app.root, "dns.ps", "dns")
        test = ps.write_test(app.root, "dns", ps.print_job_test("dns", "application/postscript"))
        app.uri = app.uri.replace("/talverin", "/dns")
        assert app.ipp(test, document=document).returncode == 0
        wait_until(lambda: "Unable to resolve" in app.log(), 20, "the device was not looked up")
        assert app.process.poll() is None, "the application ended printing to dnssd:"
        assert app.ipp("get-printer-attributes").returncode == 0
        app.stop()
    except BaseException:
        print(app.output()[-6000:])
        raise
    finally:
        app.cleanup()


def check_load(args, raster):
    device = SlowDevice()
    device.slow.set()
    app = ps.PrinterApp(args.source, args.app, args.cipher_config, device=device.uri)
    folder = app.root
    try:
        # 1. A large job prints to the slow device.
        big = marked_postscript(folder, "big.ps", "big", filler_lines=240000)
        test = ps.write_test(folder, "big", ps.print_job_test("big", "application/postscript"))
        assert app.ipp(test, document=big).returncode == 0
        wait_until(lambda: printing(app), 30, "the large job did not start")

        # 2. 80 requests at once, half raster, half PostScript.
        small = marked_postscript(folder, "small.ps", "small")
        ps_test = ps.write_test(folder, "ps", ps.print_job_test("ps", "application/postscript"))
        pwg_test = ps.write_test(folder, "pwg", """
{
  NAME "raster"
  OPERATION Print-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name alice
  ATTR mimeMediaType document-format image/pwg-raster
  FILE $filename
  STATUS successful-ok
  STATUS server-error-busy
}
""")

        def submit(i):
            is_raster = i % 2 == 0
            args_ = ["ipptool", "-T", "60", "-t", "-f", raster if is_raster else small,
                     app.uri, pwg_test if is_raster else ps_test]
            result = subprocess.run(args_, capture_output=True, text=True, timeout=120)
            return is_raster, result

        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=80) as pool:
            futures = [pool.submit(submit, i) for i in range(80)]
            time.sleep(2)
            # 3. The web interface answers while the requests are handled.
            assert http_status(app.port, "/", timeout=15) == 200, "GET / went unanswered"
            results = [f.result(timeout=150) for f in futures]
        took = time.monotonic() - started
        failed = [r.stdout + r.stderr for _, r in results if r.returncode != 0]
        assert not failed, f"{len(failed)} of 80 requests failed or timed out:\n{failed[0]}"
        print(f"80 concurrent requests answered in {took:.1f} s")

        # 4. Every accepted job prints once the device speeds up.
        device.slow.clear()
        wait_until(lambda: markers(device.jobs).count("small") >= 40, 180,
                   "the queued jobs did not all print")
        wait_until(app.jobs_done, 30, "jobs are left over")
        printed = markers(device.jobs)
        assert printed.count("big") == 1, printed
        assert printed.count("small") == 40, f"{printed.count('small')} of 40 PostScript jobs"
        assert http_status(app.port, "/") == 200
        app.stop()
    except BaseException:
        print(app.output()[-8000:])
        raise
    finally:
        app.cleanup()
        device.close()


def printing(app, job_id=1):
    return job_state(app, job_id) == "processing"


def check_stop_and_restart(args):
    # 1. Nothing listens on the device's port: the first job keeps trying.
    port = ps.free_port()
    uri = f"socket://127.0.0.1:{port}"
    state = os.path.join(args.work, "restart-state")
    app = ps.PrinterApp(args.source, args.app, args.cipher_config, device=uri, state=state)
    try:
        for n in (1, 2, 3):
            document = marked_postscript(app.root, f"job{n}.ps", f"job{n}")
            test = ps.write_test(app.root, f"job{n}",
                                 ps.print_job_test(f"job{n}", "application/postscript"))
            assert app.ipp(test, document=document).returncode == 0
        wait_until(lambda: printing(app), 20, "the first job did not start")

        # 2. SIGTERM ends it within seconds although the job cannot finish.
        started = time.monotonic()
        app.process.send_signal(signal.SIGTERM)
        status = app.process.wait(timeout=30)
        took = time.monotonic() - started
        assert status == 0, f"ended with status {status}"
        assert took < 10, f"stopping took {took:.1f} seconds"
    except BaseException:
        print(app.output()[-6000:])
        raise
    finally:
        app.cleanup()

    # 3. Restarted with the device there: job 1 aborted, 2 and 3 print by
    #    themselves, in the order they came.
    device = SlowDevice(port)
    again = ps.PrinterApp(args.source, args.app, args.cipher_config, device=uri, state=state)
    try:
        wait_until(lambda: len(markers(device.jobs)) >= 2, 60, "the restored jobs did not print")
        assert markers(device.jobs) == ["job2", "job3"], markers(device.jobs)
        assert job_state(again, 1) == "aborted", ps.job_attributes_text(again, 1)
        assert job_state(again, 3) == "completed"
        again.stop()
    except BaseException:
        print(again.output()[-6000:])
        raise
    finally:
        again.cleanup()
        device.close()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--source", "--app", "--cipher-config"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    if shutil.which("gs") is None:
        ps.skip("Ghostscript is not installed")
    args.work = tempfile.mkdtemp(prefix="qv-papp-service-")
    try:
        raster = os.path.join(args.work, "page.pwg")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pwgraster",
                        "-r300", "-sPAPERSIZE=a4", "-dcupsColorSpace=18", "-dcupsBitsPerColor=8",
                        "-sOutputFile=" + raster,
                        os.path.join(args.source, "scripts", "demo", "sample-job.ps")],
                       check=True, capture_output=True)
        check_lockdown(args)
        check_without_avahi(args)
        check_stop_and_restart(args)
        check_load(args, raster)
    finally:
        shutil.rmtree(args.work, ignore_errors=True)
    print("printer-app service: all checks passed")


if __name__ == "__main__":
    main()
