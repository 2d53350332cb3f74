#!/usr/bin/env python3
"""A private CUPS scheduler in a temporary folder, for the tests and the demo.

Everything the scheduler uses lies in one temporary folder: its configuration,
spool, cache, state, logs, a domain socket to talk to it (no TCP port) and the
folder its `file:` devices write into. Its ServerBin holds the system's
backends and filters plus the filters given (QVFilter), copied with mode 0755,
and its DataDir the system's CUPS data. An installed copy of this driver (its
QVFilter, its `talverin` model folder) is left out of both: the scheduler
runs only the programs and models it is given, whatever is installed.
Nothing outside the folder is touched, and the folder goes when the scheduler
stops, also when a step fails or the run is interrupted.

As a module: `with PrivateScheduler(filters) as cups: ...` (see the class).
As a command, it runs one command with the scheduler up and CUPS_SERVER,
CUPS_SERVERROOT and QV_DEVICE_FOLDER set for it, then stops the scheduler:

    scripts/private_cupsd.py --filter build/bin/QVFilter -- COMMAND [ARG ...]

Run as root, cupsd runs filters as the user lp (it refuses to run them as
root), so the folder is made reachable for lp; run as another user, cupsd and
its filters run as that user.
"""

import argparse
import ctypes
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SYSTEM_SERVER_BIN = "/usr/lib/cups"
SYSTEM_DATA_DIR = "/usr/share/cups"
# What an installed copy of this driver puts into CUPS's folders.
INSTALLED_DRIVER = {"filter": {"QVFilter"}, "model": {"talverin"}}

# The job attributes only the job's owner and the administrators may see: the
# scheduler's own defaults, the PIN, and the security entries, whether typed
# into the print dialog's custom options or written by the security panel. The
# same lines are the setup the user guide and README.Debian give.
PRIVATE_JOB_VALUES = (
    "job-name job-originating-host-name job-originating-user-name phone job-password "
    "QVSecureID QVSecurePassword QVBoxFileName QVBoxNumber QVUserName QVUserPassword "
    "QVSectionName QVSectionPassword "
    "talverin.printers.770.secureName talverin.printers.770.secureKey "
    "talverin.printers.770.boxFileName talverin.printers.770.boxNumber "
    "talverin.printers.770.userName talverin.printers.770.userKey "
    "talverin.printers.770.sectionName talverin.printers.770.sectionKey "
    "talverin.printers.770.loginName")
START_TIMEOUT = 30.0
JOB_TIMEOUT = 60.0


def find_program(name):
    """Finds a CUPS program also in the administrator folders."""
    path = os.environ.get("PATH", "") + ":/usr/sbin:/sbin:/usr/bin:/bin"
    return shutil.which(name, path=path)


def missing_programs():
    """The CUPS programs this module needs that are not installed."""
    missing = [p for p in ("cupsd", "lp", "lpadmin", "lpstat") if find_program(p) is None]
    if not os.path.isdir(os.path.join(SYSTEM_SERVER_BIN, "filter")):
        missing.append(os.path.join(SYSTEM_SERVER_BIN, "filter"))
    return missing


class PrivateScheduler:
    """A cupsd with its own folders and socket, removed with everything in it.

    `filters` are programs installed in the scheduler's filter folder under
    their own names (a name=path pair installs a path under another name).
    `env` is the environment for CUPS clients (lp, lpadmin, qvdialog): it
    points CUPS_SERVER at the socket and CUPS_SERVERROOT at the
    configuration, so that even a queue of the same name on this machine is
    never consulted. Devices write into `out_dir`.

    `set_env` are variables passed to filters and backends, `settings` further
    cupsd.conf lines, and `scripts` maps paths under ServerBin (such as
    "backend/name" or "filter/name") to the text of programs installed there,
    which may be set until the scheduler starts.
    """

    def __init__(self, filters, set_env=None, settings=(), scripts=None):
        self.filters = filters
        self.set_env = set_env or {}
        self.settings = list(settings)
        self.scripts = dict(scripts or {})
        self.as_root = os.geteuid() == 0
        self.root = tempfile.mkdtemp(prefix="qv-cups-", dir="/tmp")
        os.chmod(self.root, 0o755 if self.as_root else 0o700)
        self.process = None
        self.socket = os.path.join(self.root, "cups.sock")
        self.error_log = os.path.join(self.root, "log", "error_log")
        self.out_dir = os.path.join(self.root, "out")
        self.env = dict(os.environ, CUPS_SERVER=self.socket,
                        CUPS_SERVERROOT=self.path("conf"), HOME=self.path("home"))
        self.env.pop("CUPS_USER", None)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _make_folders(self):
        """Lays out ServerRoot, ServerBin, spool, cache, state, logs and devices."""
        for sub in ("conf/ppd", "bin/filter", "bin/backend", "data/model", "spool/tmp", "cache",
                    "state", "log", "out", "home"):
            os.makedirs(self.path(sub))
        # ServerBin: the system's helpers, and filter and backend folders with
        # every system filter and backend plus ours.
        for entry in os.listdir(SYSTEM_SERVER_BIN):
            if entry not in ("filter", "backend"):
                os.symlink(os.path.join(SYSTEM_SERVER_BIN, entry), self.path("bin", entry))
        for folder in ("filter", "backend"):
            system_folder = os.path.join(SYSTEM_SERVER_BIN, folder)
            for entry in os.listdir(system_folder):
                if entry not in INSTALLED_DRIVER.get(folder, ()):
                    os.symlink(os.path.join(system_folder, entry), self.path("bin", folder, entry))
        # DataDir: the system's, its models without an installed driver's.
        for entry in os.listdir(SYSTEM_DATA_DIR):
            if entry != "model":
                os.symlink(os.path.join(SYSTEM_DATA_DIR, entry), self.path("data", entry))
        system_models = os.path.join(SYSTEM_DATA_DIR, "model")
        for entry in os.listdir(system_models) if os.path.isdir(system_models) else []:
            if entry not in INSTALLED_DRIVER["model"]:
                os.symlink(os.path.join(system_models, entry), self.path("data", "model", entry))
        # cupsd runs only programs owned by root and writable by nobody else,
        # so ours are copies with mode 0755.
        for item in self.filters:
            name, _, program = item.rpartition("=")
            self._install(os.path.join("filter", name or os.path.basename(program)),
                          lambda target, program=program: shutil.copyfile(program, target))
        for where, text in self.scripts.items():
            self._install(where, lambda target, text=text: open(target, "w").write(text))
        if self.as_root:
            # The spool is cupsd's; lp reaches its documents and temporary files,
            # and the device folder is the filters' (they run as lp).
            lp = pwd.getpwnam("lp")
            os.chown(self.path("spool"), 0, lp.pw_gid)
            os.chmod(self.path("spool"), 0o710)
            os.chown(self.path("spool", "tmp"), 0, lp.pw_gid)
            os.chmod(self.path("spool", "tmp"), 0o1770)
            os.chown(self.out_dir, lp.pw_uid, 0)
        os.chmod(self.out_dir, 0o700)

    def _install(self, where, write):
        """Installs a program at `where` under ServerBin, in place of any there."""
        target = self.path("bin", where)
        if os.path.lexists(target):
            os.unlink(target)
        write(target)
        os.chmod(target, 0o755)

    def _write_configuration(self):
        """Writes cups-files.conf and cupsd.conf: every path inside the folder."""
        user = "User lp\nGroup lp\nSystemGroup root\n" if self.as_root else ""
        with open(self.path("conf", "cups-files.conf"), "w") as f:
            f.write(f"""ServerRoot {self.path("conf")}
ServerBin {self.path("bin")}
DataDir {self.path("data")}
RequestRoot {self.path("spool")}
TempDir {self.path("spool", "tmp")}
CacheDir {self.path("cache")}
StateDir {self.path("state")}
AccessLog {self.path("log", "access_log")}
ErrorLog {self.error_log}
PageLog {self.path("log", "page_log")}
Printcap {self.path("printcap")}
FileDevice Yes
SetEnv LSAN_OPTIONS suppressions={self.path("conf", "lsan.supp")}:print_suppressions=0
{user}""")
        # A filter built with AddressSanitizer checks for leaks when it ends.
        # libcups 2.4 keeps a few strings of the PPD cache it builds from
        # *cupsIPPFinishings lines after ppdClose: not a leak of ours.
        with open(self.path("conf", "lsan.supp"), "w") as f:
            f.write("leak:_ppdCacheCreateWithPPD\n")
        # Filters get only the environment cupsd gives them: SetEnv passes one.
        set_env = "".join(f"SetEnv {name} {value}\n" for name, value in self.set_env.items())
        with open(self.path("conf", "cupsd.conf"), "w") as f:
            f.write(f"""Listen {self.socket}
LogLevel debug
MaxLogSize 0
ErrorPolicy abort-job
Browsing No
BrowseLocalProtocols none
WebInterface No
{set_env}DefaultPolicy private
<Policy private>
  JobPrivateAccess default
  JobPrivateValues {PRIVATE_JOB_VALUES}
  <Limit Get-Job-Attributes Get-Jobs>
    AuthType Default
    Require valid-user
    Order deny,allow
  </Limit>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
""")
            f.writelines(line + "\n" for line in self.settings)

    def __enter__(self):
        try:
            self._make_folders()
            self._write_configuration()
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        """Starts cupsd in the foreground and waits until it answers."""
        libc = ctypes.CDLL(None, use_errno=True)

        def die_with_parent():
            libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG: no scheduler outlives its user

        with open(self.path("log", "cupsd.stderr"), "w") as stderr:
            self.process = subprocess.Popen(
                [find_program("cupsd"), "-f", "-c", self.path("conf", "cupsd.conf"),
                 "-s", self.path("conf", "cups-files.conf")],
                stdout=subprocess.DEVNULL, stderr=stderr, preexec_fn=die_with_parent)
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("cupsd stopped at start:\n" + self.log_text())
            result = subprocess.run([find_program("lpstat"), "-r"], env=self.env,
                                    capture_output=True, text=True)
            if result.returncode == 0 and "is running" in result.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("cupsd did not answer on " + self.socket)

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def log_text(self, job=None):
        """The scheduler's log, or only the lines of one job."""
        text = ""
        for name in ("cupsd.stderr", "error_log"):
            try:
                with open(self.path("log", name), errors="replace") as f:
                    text += f.read()
            except FileNotFoundError:
                pass
        if job is None:
            return text
        return "\n".join(line for line in text.splitlines() if f"[Job {job}]" in line)

    def add_queue(self, name, ppd, device=None):
        """Adds an enabled queue for the PPD that prints into out/<name>.prn,
        or to another device URI.

        Returns the scheduler's copy of the PPD."""
        device = device or f"file:{os.path.join(self.out_dir, name + '.prn')}"
        subprocess.run([find_program("lpadmin"), "-p", name, "-E", "-v", device, "-P", ppd],
                       env=self.env, check=True, capture_output=True)
        return self.path("conf", "ppd", name + ".ppd")

    def device_data(self, queue):
        """What the queue's device received, empty when nothing."""
        try:
            with open(os.path.join(self.out_dir, queue + ".prn"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def jobs(self, queue, which="all"):
        """The ids of the queue's jobs (`which`: all, completed or not-completed)."""
        result = subprocess.run([find_program("lpstat"), "-W", which, "-o", queue],
                                env=self.env, capture_output=True, text=True)
        return [int(m.group(1)) for m in re.finditer(rf"^{re.escape(queue)}-(\d+)\s",
                                                     result.stdout, re.M)]

    def print_job(self, queue, document, title, options):
        """Prints a document with `lp` and returns the device file once done."""
        args = [find_program("lp"), "-d", queue, "-t", title]
        for name, value in options:
            args += ["-o", f"{name}={value}"]
        args.append(document)
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, check=True)
        match = re.search(r"request id is \S+-(\d+)", result.stdout)
        if not match:
            raise RuntimeError("lp gave no job id: " + result.stdout + result.stderr)
        job = int(match.group(1))
        self.wait_for(job)
        return self.device_data(queue)

    def wait_for(self, job):
        """Waits until the job ends; fails unless it completed cleanly."""
        ended = re.compile(rf"\[Job {job}\] Job (completed|stopped|aborted|canceled)")
        deadline = time.monotonic() + JOB_TIMEOUT
        while time.monotonic() < deadline:
            match = ended.search(self.log_text())
            if match:
                lines = self.log_text(job)
                if match.group(1) != "completed":
                    raise AssertionError(f"job {job} {match.group(1)}:\n{lines}")
                if "Sanitizer" in lines or "runtime error:" in lines:
                    raise AssertionError(f"job {job} had sanitizer reports:\n{lines}")
                return
            time.sleep(0.1)
        raise AssertionError(f"job {job} did not end within {JOB_TIMEOUT} s:\n{self.log_text(job)}")


def main():
    parser = argparse.ArgumentParser(
        description="Runs a command with a private CUPS scheduler up, then removes it.")
    parser.add_argument("--filter", action="append", default=[],
                        help="a filter program to install (NAME=PATH for another name)")
    parser.add_argument("command", nargs="+", help="the command and its arguments")
    args = parser.parse_args()
    missing = missing_programs()
    if missing:
        sys.exit("private_cupsd: CUPS is not installed (missing: %s); "
                 "scripts/setup.sh installs it" % " ".join(missing))
    if os.geteuid() == 0:
        try:
            pwd.getpwnam("lp")
        except KeyError:
            sys.exit("private_cupsd: there is no user lp to run filters as")

    # A termination signal ends the run through the normal clean-up.
    def stop(signum, frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    try:
        with PrivateScheduler(args.filter) as cups:
            env = dict(cups.env, QV_DEVICE_FOLDER=cups.out_dir,
                       QV_SCHEDULER_LOG=cups.error_log)
            env["HOME"] = os.environ.get("HOME", cups.path("home"))
            return subprocess.run(args.command, env=env).returncode
    except KeyboardInterrupt:
        return 130
    except RuntimeError as error:
        print(f"private_cupsd: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
