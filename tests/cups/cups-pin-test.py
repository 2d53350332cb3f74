#!/usr/bin/env python3
"""Prints jobs with a PIN (IPP job-password) through a private CUPS scheduler.

The scheduler (the one of cups-scheduler-test.py, in a temporary folder of its
own) runs the QVFilter installed into a DESTDIR, and its DataDir holds the
installed model folder, so that `lpadmin -m talverin/TALVERIN-770.ppd` adds
the queues as on a machine with the driver installed. Jobs are submitted
through the CUPS API as a print dialog that asks for a PIN sends them
(ipp-job-client): the PIN is the operation attribute job-password.

Checked:
- the queue advertises job-password-supported;
- a job with the PIN 4711 reaches the device file held under the user's ID,
  its key bytes decipher (with OpenSSL) to the PIN, and the job's attributes
  as the scheduler returns them do not hold the PIN;
- the secure-print settings the dialog wrote win over a PIN;
- a sha2-hashed PIN, a PIN with control bytes and a key configuration that the
  user lp cannot read stop the job: nothing reaches the device file.

Skips (exit status 77) when not run as root or when CUPS or OpenSSL is missing.
"""

import argparse
import hashlib
import importlib.util
import os
import pwd
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MODEL = "talverin/TALVERIN-770.ppd"
JOB_TIMEOUT = 60.0


def load_scheduler_module():
    """The private scheduler and helpers of the scheduler test beside this one."""
    spec = importlib.util.spec_from_file_location(
        "cups_scheduler_test", os.path.join(HERE, "cups-scheduler-test.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


base = load_scheduler_module()


class InstalledScheduler(base.PrivateScheduler):
    """A private scheduler with the installed driver and a key configuration.

    The key configuration is owned by root, group lp, mode 0640, as the
    installation instructions say; `lock_keys` takes lp's access away.
    """

    def __init__(self, filter_program, model_dir, key_config):
        super().__init__(filter_program)
        self.model_dir = model_dir
        self.key_config_source = key_config
        self.key_config = self.path("keys", "qv-cipher.conf")

    def _make_folders(self):
        super()._make_folders()
        # cupsd runs only helper programs in a real folder (symlinked programs
        # are fine), and lpadmin -m needs its cups-driverd.
        daemon = self.path("bin", "daemon")
        os.unlink(daemon)
        os.makedirs(daemon)
        system_daemons = os.path.join(base.SYSTEM_SERVER_BIN, "daemon")
        for entry in os.listdir(system_daemons):
            os.symlink(os.path.join(system_daemons, entry), os.path.join(daemon, entry))
        # The private DataDir holds the system's models but never an installed
        # driver's: the talverin folder is the one under test.
        shutil.copytree(self.model_dir, self.path("data", "model", "talverin"))
        # The key configuration, readable by lp through its group.
        os.makedirs(self.path("keys"))
        shutil.copyfile(self.key_config_source, self.key_config)
        os.chown(self.key_config, 0, pwd.getpwnam("lp").pw_gid)
        os.chmod(self.key_config, 0o640)

    def _write_configuration(self):
        super()._write_configuration()
        with open(self.path("conf", "cups-files.conf"), "a") as f:
            f.write(f"SetEnv QV_CIPHER_CONFIG {self.key_config}\n")

    def lock_keys(self, locked):
        """Makes the key configuration unreadable for lp, or readable again."""
        os.chmod(self.key_config, 0o600 if locked else 0o640)

    def add_model_queue(self, name):
        """Adds a queue with the installed model, as an administrator would."""
        subprocess.run([base.find_program("lpadmin"), "-p", name, "-E",
                        "-v", f"file:{self.out_dir}/{name}.prn", "-m", MODEL],
                       env=self.env, check=True, capture_output=True)

    def device_file(self, queue):
        """What reached the queue's device, None when nothing did."""
        try:
            with open(os.path.join(self.out_dir, queue + ".prn"), "rb") as f:
                return f.read() or None
        except FileNotFoundError:
            return None

    def wait_for_end(self, job):
        """Waits until the job ends and returns how: completed, stopped, aborted or canceled."""
        ended = re.compile(rf"\[Job {job}\] Job (completed|stopped|aborted|canceled)")
        deadline = time.monotonic() + JOB_TIMEOUT
        while time.monotonic() < deadline:
            match = ended.search(self.log_text())
            if match:
                lines = self.log_text(job)
                if "Sanitizer" in lines or "runtime error:" in lines:
                    raise AssertionError(f"job {job} had sanitizer reports:\n{lines}")
                return match.group(1)
            time.sleep(0.2)
        raise AssertionError(f"job {job} did not end within {JOB_TIMEOUT} s:\n{self.log_text(job)}")


class Client:
    """ipp-job-client against the private scheduler."""

    def __init__(self, program, cups):
        self.program = program
        self.cups = cups

    def run(self, *args):
        return subprocess.run([self.program, *args], env=self.cups.env, capture_output=True,
                              text=True)

    def print_job(self, queue, document, user, pin, encryption=None, options=()):
        """Submits the document; the job id, or None when the scheduler refused it
        (its reason is then in `refusal`)."""
        self.refusal = None
        result = self.run("print", queue, document, user, "PIN job",
                          pin.hex() if pin is not None else "-", encryption or "-",
                          *[f"{name}={value}" for name, value in options])
        if result.returncode == 3:
            self.refusal = result.stdout.strip()
            return None
        if result.returncode != 0:
            raise RuntimeError("ipp-job-client print failed: " + result.stdout + result.stderr)
        return int(result.stdout.strip())

    def attributes(self, kind, name):
        result = self.run(kind + "-attributes", str(name))
        if result.returncode != 0:
            raise RuntimeError(f"ipp-job-client {kind}-attributes failed: {result.stderr}")
        return result.stdout


def des_key(config_path):
    """The DES key the key configuration's selector picks, arranged as the cipher arranges it."""
    rows, arrangement, selector = {}, None, None
    with open(config_path) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words[:1] == ["key"]:
                rows.setdefault((int(words[1]), int(words[2])), bytes.fromhex(words[3]))
            elif words[:1] == ["arrangement"]:
                arrangement = [int(w) for w in words[1:]]
            elif words[:1] == ["selector"]:
                selector = (int(words[1]), int(words[2]))
    row = rows[selector]
    return bytes(row[p] for p in arrangement)


def decipher(key, data):
    """DES in electronic codebook mode without padding, by OpenSSL."""
    return subprocess.run(
        ["openssl", "enc", "-d", "-des-ecb", "-nopad", "-K", key.hex(),
         "-provider", "legacy", "-provider", "default"],
        input=data, capture_output=True, check=True).stdout


def header_value(data, name):
    """The raw bytes between the quotes of a header line; the key fields are 72 bytes."""
    start = data.find(b"@PJL SET " + name + b' = "')
    if start < 0:
        return None
    start = data.index(b'"', start) + 1
    if name.endswith(b"KEY"):
        return data[start:start + 72]
    return data[start:data.index(b'"', start)]


def check_advertised(cups, client):
    problems = []
    attributes = client.attributes("printer", "pin-advertised")
    if "job-password-supported=8" not in attributes.splitlines():
        problems.append("the queue does not advertise job-password-supported=8")
    if "job-password-encryption-supported=none" not in attributes:
        problems.append("the queue does not advertise job-password-encryption-supported=none")
    return base.report("the queue from the installed model offers printing with a PIN", problems)


def check_pin_job(cups, client, document, key):
    queue = "pin-held"
    cups.add_model_queue(queue)
    job = client.print_job(queue, document, "ada.lovelace", b"4711")
    problems = []
    if job is None:
        return base.report("a job with the PIN 4711", ["the scheduler refused the job"])
    state = cups.wait_for_end(job)
    data = cups.device_file(queue) or b""
    if state != "completed":
        problems.append(f"the job {state}:\n{cups.log_text(job)}")
    for line in (b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
                 b'@PJL SET QVJOBID = "ada.love"\n', b'@PJL SET USERNAME = "ada.lovelace"\n'):
        if line not in data:
            problems.append(f"the device file lacks {line!r}")
    cipher = header_value(data, b"HOLDKEY")
    if cipher is None or len(cipher) != 72:
        problems.append("the device file has no 72-byte HOLDKEY")
    else:
        plain = decipher(key, cipher)
        if plain != b"4711" + b"+" * 60 + b"\x08" * 8:
            problems.append(f"the key bytes decipher to {plain!r}")
    if b"4711" in data:
        problems.append("the PIN reached the device in the clear")
    attributes = client.attributes("job", job)
    for secret in ("4711", "34373131", "job-password="):
        if secret in attributes:
            problems.append(f"the job's attributes hold {secret!r}")
    if "job-state=" not in attributes:
        problems.append("the job's attributes could not be read")
    return base.report("a job with the PIN 4711 is held under the user's ID", problems)


def check_dialog_first(cups, client, document):
    queue = "pin-dialog"
    cups.add_model_queue(queue)
    options = [("WaitMode", "secure"),
               ("talverin.printers.770.secureName", base.mfp("12345")),
               ("talverin.printers.770.secureKey", base.enciphered(base.SECURE_KEY))]
    job = client.print_job(queue, document, "ada", b"4711", "none", options)
    problems = []
    state = cups.wait_for_end(job) if job is not None else "refused"
    data = cups.device_file(queue) or b""
    if state != "completed":
        problems.append(f"the job {state}:\n{cups.log_text(job)}")
    if header_value(data, b"QVJOBID") != b"12345":
        problems.append("the ID is not the dialog's")
    if header_value(data, b"HOLDKEY") != base.SECURE_KEY:
        problems.append("the key is not the dialog's")
    return base.report("the dialog's secure-print settings win over a PIN", problems)


def check_stopped_jobs(cups, client, document):
    """Jobs whose PIN cannot be used end without printing anything: the filter
    stops them with its message, or the scheduler refuses them for the reason
    given (None: the scheduler must take the job, so that the filter's own
    check is what is tested)."""
    cases = [
        ("a sha2-hashed PIN", hashlib.sha256(b"4711").digest(), "sha2-256", False, "hashed",
         "job-password-encryption"),
        ("a PIN with a control byte", b"47\x0111", None, False, "does not take", None),
        ("a PIN with a zero byte", b"4711\x00", None, False, "holds a zero byte", None),
        ("a key configuration lp cannot read", b"4711", None, True,
         cups.key_config + ": cannot read the file: Permission denied", None),
    ]
    failures = 0
    for number, (name, pin, encryption, lock, says, refusal) in enumerate(cases):
        queue = f"pin-stopped-{number}"
        cups.add_model_queue(queue)
        cups.lock_keys(lock)
        try:
            job = client.print_job(queue, document, "ada", pin, encryption)
            state = cups.wait_for_end(job) if job is not None else "refused by the scheduler"
        finally:
            cups.lock_keys(False)
        problems = []
        if cups.device_file(queue) is not None:
            problems.append("something reached the device file")
        if job is None:
            if refusal is None:
                problems.append(f"the scheduler refused the job, so the filter's check never ran: "
                                f"{client.refusal}")
            elif refusal not in (client.refusal or ""):
                problems.append(f"the scheduler refused the job for another reason than "
                                f"{refusal!r}: {client.refusal}")
        elif state == "completed":
            problems.append("the job completed")
        elif says not in cups.log_text(job):
            problems.append(f"no message saying {says!r}:\n{cups.log_text(job)}")
        failures += base.report(f"{name} stops the job ({state})", problems)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True, help="the installed QVFilter")
    parser.add_argument("--model-dir", required=True, help="the installed talverin model folder")
    parser.add_argument("--client", required=True, help="the ipp-job-client program")
    parser.add_argument("--keys", required=True, help="the key configuration to install")
    parser.add_argument("--fixtures", required=True, help="folder of the test jobs")
    args = parser.parse_args()

    if os.geteuid() != 0:
        base.skip("a private cupsd that runs filters as lp needs root; run as root to test with CUPS")
    missing = [p for p in ("cupsd", "lpadmin", "lpstat") if base.find_program(p) is None]
    if missing or not os.access(base.PSTOPS, os.X_OK):
        base.skip("CUPS is not installed (missing: %s); scripts/setup.sh installs it"
                  % " ".join(missing + ([] if os.access(base.PSTOPS, os.X_OK) else [base.PSTOPS])))
    if shutil.which("openssl") is None:
        base.skip("the openssl program is missing; scripts/setup.sh installs it")
    try:
        pwd.getpwnam("lp")
    except KeyError:
        base.skip("there is no user lp to run filters as")

    document = os.path.join(args.fixtures, "one-page-job.ps")
    try:
        with InstalledScheduler(os.path.abspath(args.filter), args.model_dir, args.keys) as cups:
            client = Client(args.client, cups)
            listed = subprocess.run([base.find_program("lpinfo"), "-m"], env=cups.env,
                                    capture_output=True, text=True).stdout
            failures = base.report("lpinfo -m lists the installed model",
                                   [] if MODEL in listed else [f"{MODEL} is not listed"])
            cups.add_model_queue("pin-advertised")
            failures += check_advertised(cups, client)
            failures += check_pin_job(cups, client, document, des_key(args.keys))
            failures += check_dialog_first(cups, client, document)
            failures += check_stopped_jobs(cups, client, document)
    except (AssertionError, RuntimeError, subprocess.CalledProcessError) as error:
        print(f"FAIL: {error}")
        if isinstance(error, subprocess.CalledProcessError):
            print(error.stdout, error.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
