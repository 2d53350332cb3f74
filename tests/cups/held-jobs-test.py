#!/usr/bin/env python3
"""Held means held: jobs from GTK's print dialog and from lp, through a private scheduler.

The scheduler (scripts/private_cupsd.py, in a temporary folder) runs the built
QVFilter behind pstops, with a key configuration that lp reads through its
group, and a queue of the sample PPD that prints into a file. Jobs are sent as
applications send them:

- by GTK 4's own CUPS print backend (python3-gi, gir1.2-gtk-4.0): the printer
  found with Gtk.enumerate_printers, its PPD loaded as the dialog loads it, and
  a Gtk.PrintJob whose Gtk.PrintSettings carry the dialog's choices as
  cups-<option> keys, the security entries typed into the PPD's custom options
  among them;
- by `lp -o`, with the entries as custom values and awkward text.

Each job comes out held with the lines its handling needs, the key bytes
deciphered by OpenSSL to what was typed, or nothing reaches the device, the
job stops and its one ERROR line says what is missing without repeating what
was typed. A second local account (made for the test and removed after it)
then asks the scheduler for the jobs' attributes: it sees no entry and no
password, not even when it claims to be the owner, while an administrator sees
them (so the check looks where the values are).

Needs root (cupsd runs filters as lp; the second account), the CUPS programs,
OpenSSL, GTK 4's introspection data and a display (the test runs under
xvfb-run). Skips (77) otherwise; under CI=true a skip fails.
"""

import argparse
import os
import pwd
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import private_cupsd  # noqa: E402
from private_cupsd import find_program  # noqa: E402

SKIP = 77
OWNER = "ada.lovelace"
JOB_TIMEOUT = 60.0


def skip(reason):
    if os.environ.get("CI") == "true":
        print(f"FAIL: cannot run under CI: {reason}")
        sys.exit(1)
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


class Scheduler(private_cupsd.PrivateScheduler):
    """The private scheduler with QVFilter and a key configuration lp reads."""

    def __init__(self, filter_program, key_config):
        super().__init__([filter_program])
        self.key_source = key_config
        self.key_config = self.path("keys", "qv-cipher.conf")

    def _make_folders(self):
        super()._make_folders()
        os.makedirs(self.path("keys"))
        shutil.copyfile(self.key_source, self.key_config)
        os.chown(self.key_config, 0, pwd.getpwnam("lp").pw_gid)
        os.chmod(self.key_config, 0o640)

    def _write_configuration(self):
        super()._write_configuration()
        # Filters' environment comes from cups-files.conf alone.
        with open(self.path("conf", "cups-files.conf"), "a") as f:
            f.write(f"SetEnv QV_CIPHER_CONFIG {self.key_config}\n")

    def ended(self, job):
        """How the job ended: completed, stopped, aborted or canceled."""
        pattern = re.compile(rf"\[Job {job}\] Job (completed|stopped|aborted|canceled)")
        deadline = time.monotonic() + JOB_TIMEOUT
        while time.monotonic() < deadline:
            match = pattern.search(self.log_text())
            if match:
                return match.group(1)
            time.sleep(0.2)
        raise AssertionError(f"job {job} did not end:\n{self.log_text(job)}")

    def error_lines(self, job):
        """The job's ERROR lines as the filter wrote them."""
        return [line for line in self.log_text(job).splitlines()
                if line.startswith("E ") or "current level=ERROR" in line]

    def new_queue(self, name, ppd):
        self.add_queue(name, ppd)
        return name


def des_key(config_path):
    """The DES key the configuration's selector picks, arranged as the cipher arranges it."""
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
    return bytes(rows[selector][p] for p in arrangement)


def decipher(key, data):
    """DES in electronic codebook mode without padding, by OpenSSL."""
    return subprocess.run(
        ["openssl", "enc", "-d", "-des-ecb", "-nopad", "-K", key.hex(),
         "-provider", "legacy", "-provider", "default"],
        input=data, capture_output=True, check=True).stdout


def password_block(text):
    """The 72-byte block the panel enciphers for a password."""
    data = text.encode()
    return data + b"+" * (64 - len(data)) + b"\x08" * 8


def key_field(data, name):
    """The 72 raw bytes of a key line, or None."""
    marker = b"@PJL SET " + name + b' = "'
    start = data.find(marker)
    if start < 0:
        return None
    start += len(marker)
    return data[start:start + 72]


def handling_lines(data):
    """The text lines of the header between QVCOE and the language switch, key lines named only."""
    start = data.find(b"@PJL SET QVCOE = 72\n")
    end = data.find(b"@PJL ENTER LANGUAGE")
    if start < 0 or end < 0:
        return None
    lines, rest = [], data[start + len(b"@PJL SET QVCOE = 72\n"):end]
    while rest:
        for key in (b"HOLDKEY", b"QVUSERKEY", b"QVSECTIONKEY"):
            prefix = b"@PJL SET " + key + b' = "'
            if rest.startswith(prefix):
                lines.append(key.decode() + " (72 bytes)")
                rest = rest[len(prefix) + 72 + 2:]
                break
        else:
            line, _, rest = rest.partition(b"\n")
            lines.append(line.decode())
    return lines


# What a case types, what comes out. `keys` maps key lines to the password
# their bytes must decipher to; `stops` is what the one ERROR line says.
CASES = [
    {"name": "normal job", "options": [("WaitMode", "normal")],
     "lines": ["@PJL SET HOLD = OFF"]},
    {"name": "secure print, no entries: held under the login name",
     "options": [("WaitMode", "secure")],
     "lines": ["@PJL SET HOLD = ON", "@PJL SET HOLDTYPE = PRIVATE", '@PJL SET QVJOBID = "ada.love"']},
    {"name": "secure print with ID and password typed",
     "options": [("WaitMode", "secure"), ("QVSecureID", "a, b\\c"), ("QVSecurePassword", "pw12")],
     "lines": ["@PJL SET HOLD = ON", "@PJL SET HOLDTYPE = PRIVATE", '@PJL SET QVJOBID = "a, b\\c"',
               "HOLDKEY (72 bytes)"],
     "keys": {b"HOLDKEY": "pw12"}, "secret": "pw12"},
    {"name": "store in box and print with number and file name typed",
     "options": [("WaitMode", "storeprint"), ("QVBoxNumber", "12"),
                 ("QVBoxFileName", "Bericht M\u00e4rz")],
     "lines": ["@PJL SET BOXHOLD = STOREANDPRINT", "@PJL SET BOXNUM = 12",
               '@PJL SET BOXFILENAME = "Bericht M\u00e4rz"']},
    {"name": "user authentication and section management typed",
     "options": [("QVAuthentication", "True"), ("QVUserName", "ada"),
                 ("QVUserPassword", "s3cret"), ("QVSectionManagement", "True"),
                 ("QVSectionName", "Sales"), ("QVSectionPassword", "99")],
     "lines": ['@PJL SET QVSECTIONNAME = "Sales"', "QVSECTIONKEY (72 bytes)",
               "@PJL SET BOXHOLDTYPE = PRIVATE", '@PJL SET QVUSERNAME = "ada"',
               "QVUSERKEY (72 bytes)"],
     "keys": {b"QVUSERKEY": "s3cret", b"QVSECTIONKEY": "99"}, "secret": "s3cret"},
    {"name": "store in box without a number", "options": [("WaitMode", "store")],
     "stops": "Store in Box needs a box number"},
    {"name": "box number 00000", "options": [("WaitMode", "store"), ("QVBoxNumber", "00000")],
     "stops": "box number from 1"},
    {"name": "box number -1", "options": [("WaitMode", "store"), ("QVBoxNumber", "-1")],
     "stops": "the digits 0 to 9", "typed": "-1"},
    {"name": "user authentication without a user name", "options": [("QVAuthentication", "True")],
     "stops": "User Authentication needs a user name"},
    {"name": "section management without a section name",
     "options": [("QVSectionManagement", "True")], "stops": "Section Management needs"},
    {"name": "a password of 65 bytes",
     "options": [("WaitMode", "secure"), ("QVSecurePassword", "Zq" + "7" * 63)],
     "stops": "wider than the 8", "typed": "Zq777"},
    {"name": "a quote in the ID", "options": [("WaitMode", "secure"), ("QVSecureID", 'Zq"9')],
     "stops": "does not take", "typed": 'Zq"9'},
    # The scheduler makes a line end of an option value a blank before any
    # filter sees it (QVFilter refuses control characters it is given): the
    # job stays held, and the text stays on its one PJL line.
    {"name": "a line end in the user name",
     "options": [("QVAuthentication", "True"), ("QVUserName", "Zq\n@PJL SET HOLD = OFF")],
     "lines": ["@PJL SET BOXHOLDTYPE = PRIVATE", '@PJL SET QVUSERNAME = "Zq @PJL SET HOLD = OFF"']},
]

# The entries' labels, in the security panel's order, and whether each is a
# password (a masked entry).
ENTRY_LABELS = {"Secure Print ID": False, "Secure Print Password": True, "Box File Name": False,
                "Box Number": False, "User Name": False, "User Password": True,
                "Section Name": False, "Section Password": True}

ENTRY_OPTIONS = {"QVSecureID", "QVSecurePassword", "QVBoxNumber", "QVBoxFileName", "QVUserName",
                 "QVUserPassword", "QVSectionName", "QVSectionPassword"}


def lp_option(name, value):
    """An lp -o argument: entries as custom values, quoted as lp reads them."""
    if name in ENTRY_OPTIONS:
        value = "Custom." + value
    escaped = value.replace("\\", "\\\\").replace("'", "\\'")
    return f"{name}='{escaped}'"


def submit_lp(cups, queue, case, fixture):
    args = [find_program("lp"), "-U", OWNER, "-d", queue, "-t", case["name"]]
    for name, value in case["options"]:
        args += ["-o", lp_option(name, value)]
    result = subprocess.run(args + [fixture], env=cups.env, capture_output=True, text=True,
                            check=True)
    return int(result.stdout.split("request id is ")[1].split()[0].rsplit("-", 1)[1])


class GtkSender:
    """GTK 4's CUPS print backend, as a GTK application prints after its dialog."""

    def __init__(self, env):
        os.environ.update(env)
        # GTK sends the job as the user libcups names: the same owner as lp -U.
        os.environ["CUPS_USER"] = OWNER
        import gi
        gi.require_version("Gtk", "4.0")
        from gi.repository import GLib, Gtk
        self.GLib, self.Gtk = GLib, Gtk
        if not Gtk.init_check():
            raise RuntimeError("GTK cannot open the display")

    def printer(self, name):
        found = []
        self.Gtk.enumerate_printers(lambda p, data=None: found.append(p) and False, None, True)
        printers = [p for p in found if p.get_name() == name]
        if not printers:
            raise AssertionError(f"GTK does not list the queue {name}: {[p.get_name() for p in found]}")
        printer = printers[0]
        # The dialog asks for the printer's details (its PPD) before it shows
        # the options; with them GTK sends typed entries as custom values.
        loop = self.GLib.MainLoop()
        printer.connect("details-acquired", lambda p, ok: loop.quit())
        printer.request_details()
        loop.run()
        return printer

    def dialog_entries(self, queue):
        """The security entries GTK's print dialog shows for the queue, in its
        order: (label, whether its entry is visible text). Empty when the
        dialog shows no such entry within a minute."""
        Gtk = self.Gtk
        settings = Gtk.PrintSettings()
        settings.set_printer(queue)
        dialog = Gtk.PrintUnixDialog.new("held-jobs", None)
        dialog.set_settings(settings)
        dialog.present()
        context = self.GLib.MainContext.default()
        wanted = {label + ":" for label in ENTRY_LABELS}
        found = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and len(found) < len(wanted):
            while context.pending():
                context.iteration(False)
            time.sleep(0.05)
            # Labels and entries in the order the dialog lays them out.
            events = []

            def walk(widget):
                if isinstance(widget, Gtk.Label):
                    events.append(("label", widget.get_text()))
                elif isinstance(widget, Gtk.Entry):
                    events.append(("entry", widget.get_visibility()))
                child = widget.get_first_child()
                while child is not None:
                    walk(child)
                    child = child.get_next_sibling()

            walk(dialog)
            found = []
            for index, (kind, value) in enumerate(events):
                if kind == "label" and value in wanted:
                    entry = next((v for k, v in events[index + 1:] if k == "entry"), None)
                    found.append((value[:-1], entry))
        dialog.destroy()
        return found

    def send(self, printer, title, options, fixture):
        settings = self.Gtk.PrintSettings()
        for name, value in options:
            settings.set("cups-" + name, value)
        job = self.Gtk.PrintJob.new(title, printer, settings, self.Gtk.PageSetup())
        job.set_source_file(fixture)
        outcome = []
        loop = self.GLib.MainLoop()

        def done(job, error):
            outcome.append(error)
            loop.quit()

        job.send(done)
        loop.run()
        if outcome[0] is not None:
            raise AssertionError(f"GTK could not send {title}: {outcome[0]}")


def check_job(cups, queue, job, case, des):
    """The problems with one job's outcome."""
    problems = []
    state = cups.ended(job)
    data = cups.device_data(queue)
    errors = cups.error_lines(job)
    if "stops" in case:
        if data:
            problems.append("something reached the device")
        if state == "completed":
            problems.append(f"the job completed: {handling_lines(data)}")
        said = [line for line in errors if case["stops"] in line]
        if not said:
            problems.append(f"no ERROR line says {case['stops']!r}: {errors}")
        typed = case.get("typed")
        if typed and any(typed in line for line in errors):
            problems.append("an ERROR line repeats what was typed")
        if any("eld at the printer" in line for line in cups.log_text(job).splitlines()):
            problems.append("a message says the job is held")
        return problems
    if state != "completed":
        problems.append(f"the job {state}: {errors}")
    lines = handling_lines(data)
    if lines != case["lines"]:
        problems.append(f"handling lines {lines}, expected {case['lines']}")
    for field, password in case.get("keys", {}).items():
        cipher = key_field(data, field)
        if cipher is None or decipher(des, cipher) != password_block(password):
            problems.append(f"{field.decode()} does not decipher to the typed password")
    if case.get("secret") and case["secret"].encode() in data:
        problems.append("a password reached the device in the clear")
    return problems


def report(name, problems):
    print(("FAIL: " if problems else "ok: ") + name)
    for problem in problems:
        print("    " + problem)
    return 1 if problems else 0


def run_as(account, args, env):
    env = dict(env, HOME="/tmp")
    return subprocess.run(["runuser", "-u", account, "--", *args], env=env, capture_output=True,
                          text=True)


def check_second_account(cups, client, jobs, secrets):
    """What another local account and an administrator see of the jobs."""
    account = f"qvother{os.getpid()}"
    made = subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/bin/false",
                           account], capture_output=True, text=True)
    if made.returncode != 0:
        skip(f"cannot make a second account: {made.stderr.strip()}")
    failures = 0
    try:
        # Attribute lines ("name=value") of the entries, and the typed values
        # anywhere (messages name the options, which is fine).
        hidden = [f"{name}=" for name in sorted(ENTRY_OPTIONS)] + list(secrets)
        for claimed in (None, OWNER):
            env = dict(cups.env)
            if claimed:
                env["CUPS_USER"] = claimed
            problems = []
            seen = ""
            for job in jobs:
                result = run_as(account, [client, "job-attributes", str(job)], env)
                seen += result.stdout
            listing = run_as(account, [find_program("lpstat"), "-l", "-W", "all", "-o"], env)
            seen += listing.stdout
            for secret in hidden:
                for line in seen.splitlines():
                    if (line.startswith(secret) if secret.endswith("=") else secret in line):
                        problems.append(f"it sees {secret!r}: {line[:120]!r}")
                        break
            if not claimed and "job-state=" not in seen:
                problems.append("it could not read the jobs' public attributes at all")
            who = f"claiming to be {claimed}" if claimed else "as itself"
            failures += report(f"a second account {who} sees no entry and no password", problems)
        admin = "".join(subprocess.run([client, "job-attributes", str(job)], env=cups.env,
                                       capture_output=True, text=True).stdout for job in jobs)
        failures += report("an administrator sees the typed entries (the values are there)",
                           [] if "QVSecurePassword=Custom.pw12" in admin
                           else ["the administrator does not see QVSecurePassword"])
    finally:
        subprocess.run(["userdel", account], capture_output=True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", required=True)
    parser.add_argument("--ppd", required=True)
    parser.add_argument("--keys", required=True)
    parser.add_argument("--client", required=True, help="the ipp-job-client program")
    parser.add_argument("--fixtures", required=True)
    args = parser.parse_args()

    if os.geteuid() != 0:
        skip("cupsd runs filters as lp and the second account is made here: run as root")
    missing = private_cupsd.missing_programs()
    missing += [p for p in ("openssl", "useradd", "userdel", "runuser") if shutil.which(p) is None
                and find_program(p) is None]
    if missing:
        skip("missing: " + ", ".join(missing))
    try:
        import gi
        gi.require_version("Gtk", "4.0")
    except (ImportError, ValueError) as error:
        skip(f"GTK 4 from Python is not available ({error}; scripts/setup.sh installs "
             "python3-gi and gir1.2-gtk-4.0)")
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        skip("no display: run under xvfb-run")

    fixture = os.path.join(args.fixtures, "one-page-job.ps")
    des = des_key(args.keys)
    failures = 0
    with Scheduler(args.filter, args.keys) as cups:
        gtk = GtkSender(cups.env)
        shown = gtk.dialog_entries(cups.new_queue("dialog", args.ppd))
        expected = [(label, not password) for label, password in ENTRY_LABELS.items()]
        failures += report("GTK's print dialog shows the entries in the panel's order, passwords "
                           "masked", [] if shown == expected else [f"it shows {shown}"])
        jobs = []
        for number, case in enumerate(CASES):
            # lp -o, then GTK's backend, each on a queue of its own.
            queue = cups.new_queue(f"lp{number}", args.ppd)
            job = submit_lp(cups, queue, case, fixture)
            jobs.append(job)
            failures += report(f"lp: {case['name']}", check_job(cups, queue, job, case, des))

            queue = cups.new_queue(f"gtk{number}", args.ppd)
            before = set(cups.jobs(queue))
            gtk.send(gtk.printer(queue), case["name"], case["options"], fixture)
            new = sorted(set(cups.jobs(queue)) - before)
            if len(new) != 1:
                failures += report(f"GTK: {case['name']}", [f"GTK's job did not arrive: {new}"])
                continue
            jobs.append(new[0])
            failures += report(f"GTK: {case['name']}", check_job(cups, queue, new[0], case, des))

        failures += check_second_account(cups, args.client, jobs, ["pw12", "s3cret", "Custom."])
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
