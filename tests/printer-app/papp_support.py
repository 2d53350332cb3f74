"""Starting the Printer Application for a test and talking IPP to it.

The application runs from scripts/run-printer-app.sh on a free loopback port
with all of its state in a temporary folder and a `file:` device folder, as a
user would run it, with the PPD of the source tree named explicitly; it is
stopped with SIGTERM and must exit cleanly. Unless a test asks for the login,
the administrative pages are opened with `auth-service=none` (loopback only).
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

SKIP = 77
UEL = b"\x1b%-12345X"


def skip(reason):
    print(f"SKIP: {reason}")
    raise SystemExit(SKIP)


def sanitizer_env(env):
    """Adds to `env` what the sanitizer build's runs of the program need."""
    # In the sanitizer build, what PAPPL never frees is not the application's.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-pappl.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"),
                                                 "suppressions=" + suppressions]))
    # Whole allocation stacks, through libraries built without frame pointers.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "fast_unwind_on_malloc=0"]))
    return env


def free_port():
    """A TCP port on the loopback interface that nothing listens on."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PrinterApp:
    """One running application with its state and device folders."""

    def __init__(self, source_dir, app_binary, cipher_config, options=(), device=None,
                 admin_login=False, state=None, extra_env=None):
        if shutil.which("ipptool") is None:
            skip("ipptool (cups-ipp-utils) is not installed")
        self.root = tempfile.mkdtemp(prefix="qv-papp-")
        os.chmod(self.root, 0o755)
        self.device = os.path.join(self.root, "device")
        self.state = state or os.path.join(self.root, "state")
        os.makedirs(self.device)
        os.chmod(self.device, 0o777)
        self.port = free_port()
        self.source_dir = source_dir
        self.uri = f"ipp://localhost:{self.port}/ipp/print/talverin"
        env = dict(os.environ)
        env.update({"TALVERIN_PRINTER_APP": app_binary, "QV_CIPHER_CONFIG": cipher_config,
                    "TALVERIN_LOG_LEVEL": "debug",
                    "TALVERIN_PPD": os.path.join(source_dir, "ppd", "TALVERIN-770.ppd")})
        env.update(extra_env or {})
        if not admin_login:
            options = ("-o", "auth-service=none", *options)
        sanitizer_env(env)
        self.process = subprocess.Popen(
            [os.path.join(source_dir, "scripts", "run-printer-app.sh"), str(self.port),
             device or ("file://" + self.device), self.state, *options],
            env=env, stdout=open(os.path.join(self.root, "console.txt"), "wb"),
            stderr=subprocess.STDOUT, start_new_session=True)
        self.wait_ready()

    def wait_ready(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("the application ended at start:\n" + self.output())
            if self.ipp("get-printer-attributes", quiet=True).returncode == 0:
                return
            time.sleep(0.2)
        raise AssertionError("the application did not answer within 30 seconds")

    def output(self):
        with open(os.path.join(self.root, "console.txt"), errors="replace") as f:
            out = f.read()
        return out + self.log()[-20000:]

    def log(self):
        """The application's whole log."""
        path = os.path.join(self.state, "talverin-printer-app.log")
        if not os.path.exists(path):
            return ""
        with open(path, errors="replace") as f:
            return f.read()

    def stop(self):
        """Stops with SIGTERM; the application must end by itself with status 0."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                status = self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
                raise AssertionError("the application did not stop on SIGTERM")
            if status != 0:
                raise AssertionError(f"the application ended with status {status} on SIGTERM")

    def cleanup(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def ipp(self, test, document=None, variables=None, quiet=False, verbose=False):
        """Runs an ipptool test file (a path, or a name from CUPS's set)."""
        if not os.path.isabs(test):
            test = os.path.join("/usr/share/cups/ipptool", test + ".test")
        args = ["ipptool", "-T", "30"]
        args += ["-tv"] if verbose else ["-t"]
        if document:
            args += ["-f", document]
        for name, value in (variables or {}).items():
            args += ["-d", f"{name}={value}"]
        args += [self.uri, test]
        return subprocess.run(args, capture_output=True, text=True, cwd=os.path.dirname(test))

    def device_files(self):
        return sorted(os.listdir(self.device))

    def wait_for_device_file(self, name, timeout=60):
        """The bytes a job left in the device folder once the job has ended."""
        path = os.path.join(self.device, name)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.jobs_done():
                break
            time.sleep(0.2)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def jobs_done(self):
        result = self.ipp(write_test(self.root, "pending", GET_PENDING_JOBS), verbose=True)
        return result.returncode == 0 and "job-id (integer)" not in result.stdout


GET_PENDING_JOBS = """
{
  NAME "Jobs not yet done"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs not-completed
  ATTR keyword requested-attributes job-id
  STATUS successful-ok
}
"""


def write_test(folder, name, text):
    path = os.path.join(folder, name + ".test")
    with open(path, "w") as f:
        f.write(text)
    return path


def print_job_test(name, document_format, operation_attrs="", job_attrs="", status="successful-ok",
                   media="  ATTR keyword media iso_a4_210x297mm", operation="Print-Job"):
    """An ipptool Print-Job (or another job operation, without the document)
    with the given extra attributes and expected status."""
    file_line = "  FILE $filename" if operation == "Print-Job" else ""
    return f"""
{{
  NAME "{name}"
  OPERATION {operation}
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name alice
  ATTR name job-name "{name}"
  ATTR mimeMediaType document-format {document_format}
{operation_attrs}
  GROUP job-attributes-tag
{media}
{job_attrs}
{file_line}
  STATUS {status}
}}
"""


def pjl_header(data):
    """The PJL lines in front of the PostScript of a device file."""
    end = data.find(b"@PJL ENTER LANGUAGE = POSTSCRIPT\n")
    assert end >= 0, "no language switch in the device data"
    return data[:end]


def hold_key(header):
    """The 72 bytes between the quotes of the HOLDKEY line."""
    prefix = b'@PJL SET HOLDKEY = "'
    start = header.find(prefix)
    assert start >= 0, "no HOLDKEY line"
    start += len(prefix)
    return header[start:start + 72]


def des_key(config_path):
    """The DES key the configured selector picks, arranged as configured."""
    rows, fallback, arrangement, selector = [], None, None, None
    with open(config_path) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "key":
                rows.append((int(words[1]), int(words[2]), bytes.fromhex(words[3])))
            elif words[0] == "fallback":
                fallback = bytes.fromhex(words[1])
            elif words[0] == "arrangement":
                arrangement = [int(w) for w in words[1:]]
            elif words[0] == "selector":
                selector = (int(words[1]), int(words[2]))
    row = next((key for g, s, key in rows if (g, s) == selector), fallback)
    return bytes(row[p] for p in arrangement)


def decipher(cipher_bytes, key):
    """DES-ECB deciphering with OpenSSL's command line (legacy provider)."""
    result = subprocess.run(
        ["openssl", "enc", "-d", "-des-ecb", "-nopad", "-K", key.hex(), "-provider", "legacy",
         "-provider", "default"], input=cipher_bytes, capture_output=True, check=True)
    return result.stdout


def job_attributes_text(app, job_id):
    test = write_test(app.root, "job-attrs", f"""
{{
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id {job_id}
  ATTR keyword requested-attributes all
  STATUS successful-ok
}}
""")
    return app.ipp(test, verbose=True).stdout


def rendered_pages(data, folder):
    """The pages Ghostscript renders from the PostScript of a device file."""
    language = b"@PJL ENTER LANGUAGE = POSTSCRIPT\n"
    start = data.index(language) + len(language)
    end = data.rfind(UEL + b"@PJL EOJ")
    path = os.path.join(folder, "render.ps")
    with open(path, "wb") as f:
        f.write(data[start:end])
    result = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                             "-r10", "-sOutputFile=-", path], capture_output=True)
    assert result.returncode == 0, result.stderr.decode(errors="replace")[-2000:]
    return result.stdout.count(b"P5\n")


def have_ghostscript():
    return shutil.which("gs") is not None


def job_ids(text):
    return [int(m) for m in re.findall(r"job-id \(integer\) = (\d+)", text)]
