"""A private CUPS scheduler for the soak (bench/soak.py).

`PrivateScheduler` starts a cupsd of its own in a temporary folder
(configuration, spool, cache, state, logs and a domain socket, nothing else on
the machine touched) with QVFilter installed beside the system's filters, and
removes everything when it stops. It needs root: cupsd runs filters as lp.
"""

import ctypes
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time

SYSTEM_SERVER_BIN = "/usr/lib/cups"
JOB_TIMEOUT = 60.0


def find_program(name):
    """Finds a CUPS program also in the administrator folders."""
    path = os.environ.get("PATH", "") + ":/usr/sbin:/sbin:/usr/bin:/bin"
    return shutil.which(name, path=path)



class PrivateScheduler:
    """A cupsd with its own folders and socket, removed with everything in it.

    Filters run as the user lp, so the temporary folder is traversable by lp
    and the device folder is writable by lp. cupsd only runs filters owned by
    root and writable by nobody else, so QVFilter is copied in with mode 0755.

    `settings` are further cupsd.conf lines. `backends` maps names to the text
    of backend scripts installed beside the system's. With `filter_wrapper`,
    the script text installed as QVFilter is that text with "{filter}"
    replaced by the path of the copied program, so a wrapper can measure it.
    """

    def __init__(self, filter_program, settings=(), backends=None, filter_wrapper=None):
        self.filter_program = filter_program
        self.settings = list(settings)
        self.backends = dict(backends or {})
        self.filter_wrapper = filter_wrapper
        self.root = tempfile.mkdtemp(prefix="qv-cups-", dir="/tmp")
        os.chmod(self.root, 0o755)
        self.process = None
        self.socket = os.path.join(self.root, "cups.sock")
        self.error_log = os.path.join(self.root, "log", "error_log")
        self.out_dir = os.path.join(self.root, "out")
        self.env = dict(os.environ, CUPS_SERVER=self.socket, HOME=os.path.join(self.root, "home"))
        self.env.pop("CUPS_USER", None)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _make_folders(self):
        """Lays out ServerRoot, ServerBin, spool, cache, state, logs and devices."""
        lp = pwd.getpwnam("lp")
        for sub in ("conf/ppd", "bin/filter", "bin/backend", "spool/tmp", "cache", "state", "log",
                    "out", "home"):
            os.makedirs(self.path(sub))
        # ServerBin: the system's helpers, and filter and backend folders with
        # every system filter and backend plus ours.
        for entry in os.listdir(SYSTEM_SERVER_BIN):
            if entry not in ("filter", "backend"):
                os.symlink(os.path.join(SYSTEM_SERVER_BIN, entry), self.path("bin", entry))
        for folder in ("filter", "backend"):
            system_folder = os.path.join(SYSTEM_SERVER_BIN, folder)
            for entry in os.listdir(system_folder):
                os.symlink(os.path.join(system_folder, entry), self.path("bin", folder, entry))
        for name, script in self.backends.items():
            self._install_program(self.path("bin", "backend", name), text=script)
        target = self.path("bin", "filter", "QVFilter")
        if self.filter_wrapper is None:
            self._install_program(target, copy_of=self.filter_program)
        else:
            program = self.path("bin", "QVFilter.program")
            self._install_program(program, copy_of=self.filter_program)
            self._install_program(target, text=self.filter_wrapper.replace("{filter}", program))
        # The spool is cupsd's; lp reaches its documents and temporary files.
        os.chown(self.path("spool"), 0, lp.pw_gid)
        os.chmod(self.path("spool"), 0o710)
        os.chown(self.path("spool", "tmp"), 0, lp.pw_gid)
        os.chmod(self.path("spool", "tmp"), 0o1770)
        os.chown(self.out_dir, lp.pw_uid, 0)
        os.chmod(self.out_dir, 0o700)

    @staticmethod
    def _install_program(target, copy_of=None, text=None):
        """Installs a program as cupsd wants it: owned by root, mode 0755."""
        if copy_of is not None:
            shutil.copyfile(copy_of, target)
        else:
            with open(target, "w") as f:
                f.write(text)
        os.chmod(target, 0o755)

    def _write_configuration(self):
        """Writes cups-files.conf and cupsd.conf: every path inside the folder."""
        with open(self.path("conf", "cups-files.conf"), "w") as f:
            f.write(f"""ServerRoot {self.path("conf")}
ServerBin {self.path("bin")}
DataDir /usr/share/cups
RequestRoot {self.path("spool")}
TempDir {self.path("spool", "tmp")}
CacheDir {self.path("cache")}
StateDir {self.path("state")}
AccessLog {self.path("log", "access_log")}
ErrorLog {self.error_log}
PageLog {self.path("log", "page_log")}
Printcap {self.path("printcap")}
FileDevice Yes
User lp
Group lp
SystemGroup root
SetEnv ASAN_OPTIONS detect_leaks=1:abort_on_error=0
SetEnv UBSAN_OPTIONS print_stacktrace=1:halt_on_error=1
""")
        # Sanitizer builds of QVFilter report into the job's log; the options
        # reach filters only through the scheduler's SetEnv lines above, which
        # CUPS reads from cups-files.conf.
        with open(self.path("conf", "cupsd.conf"), "w") as f:
            f.write(f"""Listen {self.socket}
LogLevel debug
MaxLogSize 0
ErrorPolicy abort-job
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultPolicy private
<Policy private>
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
            for line in self.settings:
                f.write(line + "\n")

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
            libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG: no scheduler outlives the test

        with open(self.path("log", "cupsd.stderr"), "w") as stderr:
            self.process = subprocess.Popen(
                [find_program("cupsd"), "-f", "-c", self.path("conf", "cupsd.conf"),
                 "-s", self.path("conf", "cups-files.conf")],
                stdout=subprocess.DEVNULL, stderr=stderr, preexec_fn=die_with_parent)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("cupsd stopped at start:\n" + self.log_text())
            result = subprocess.run([find_program("lpstat"), "-r"], env=self.env,
                                    capture_output=True, text=True)
            if result.returncode == 0 and "is running" in result.stdout:
                return
            time.sleep(0.2)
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
        """Adds an enabled queue for the PPD; it prints into out/<name>.prn
        unless another device URI is given. Returns the queue's PPD."""
        device = device or f"file:{self.out_dir}/{name}.prn"
        subprocess.run([find_program("lpadmin"), "-p", name, "-E", "-v", device, "-P", ppd],
                       env=self.env, check=True, capture_output=True)
        return self.path("conf", "ppd", name + ".ppd")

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
        self._wait_for(job)
        with open(os.path.join(self.out_dir, queue + ".prn"), "rb") as f:
            return f.read()

    def _wait_for(self, job):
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
            time.sleep(0.2)
        raise AssertionError(f"job {job} did not end within {JOB_TIMEOUT} s:\n{self.log_text(job)}")
