#!/usr/bin/env python3
"""Jobs through the Printer Application, from IPP request to device file.

Checked:
- a PostScript and a PDF job printed with job-password 4711, stapling, an
  output bin and A4 reach the device held under the PIN (PJL hold lines, key
  bytes that decipher to 4711 with the configured key) with the PPD's feature
  code in their setup;
- a hashed job-password is refused when the job is submitted, and nothing
  reaches the device; the PIN never shows in the job's attributes, nor in
  the application's debug log in any form (text, octetString, hex), where
  each request's job-password is logged as "(hidden)";
- bad input (a document that is not what it claims, an empty one, one above
  the configured size limit, an unknown vendor value or finishing, a
  malformed IPP request) ends in an IPP error or an aborted job with a
  reason, with nothing sent to the device and the application still serving.
"""

import argparse
import http.client
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipp_wire  # noqa: E402
import papp_support as ps  # noqa: E402

PIN_ATTRS = """  ATTR octetString job-password "4711"
  ATTR keyword job-password-encryption none"""
FINISHING_ATTRS = """  ATTR enum finishings 20
  ATTR keyword output-bin stacker-1"""


def check_pin_job(data, key, what):
    """A held job under the PIN 4711 with staple, bin and A4 feature code."""
    header = ps.pjl_header(data)
    for line in (b"@PJL SET HOLD = ON\n", b"@PJL SET HOLDTYPE = PRIVATE\n",
                 b"@PJL SET QVJOBID = \"alice\"\n"):
        assert line in header, f"{what}: {line!r} missing from the header:\n{header!r}"
    plain = ps.decipher(ps.hold_key(header), key)
    assert plain[:5] == b"4711+", f"{what}: the key bytes decipher to {plain[:16]!r}"
    postscript = data[len(header):]
    for feature in (b"%%BeginFeature: *Staple TopLeft", b"%%BeginFeature: *OutputBin Finisher1",
                    b"%%BeginFeature: *PageSize A4"):
        assert feature in postscript, f"{what}: {feature!r} missing"
    assert data.endswith(ps.UEL), f"{what}: the job does not end with the universal exit"


def pin_forms(pin):
    """The ways a PIN may be written into a log: as text and as hex bytes."""
    raw = pin.encode()
    return {pin, raw.hex(), raw.hex().upper(), " ".join(f"{b:02x}" for b in raw),
            "".join(f"\\{b:03o}" for b in raw)}


def check_log_hides_pins(app, pins):
    """The log holds no PIN in any form, and the masked job-password instead."""
    log = app.log()
    for pin in pins:
        for form in pin_forms(pin):
            assert form not in log, f"the log holds the PIN {pin} as {form!r}"
    # PAPPL logs each attribute of a request as "name syntax value".
    logged = [line for line in log.splitlines()
              if re.search(r"(request|response):\s+job-password \w+ ", line)]
    assert logged, "no request's job-password was logged (is the log at debug level?)"
    for line in logged:
        assert line.rstrip().endswith("(hidden)"), f"job-password logged unmasked: {line}"


def run_main_cases(app, args, key):
    folder = app.root
    # 1. PIN jobs: PostScript and PDF.
    for name, fmt, document in (("PIN PostScript", "application/postscript", args.postscript),
                                ("PIN PDF", "application/pdf", args.pdf)):
        test = ps.write_test(folder, name.replace(" ", "-"),
                             ps.print_job_test(name, fmt, PIN_ATTRS, FINISHING_ATTRS))
        result = app.ipp(test, document=document, verbose=True)
        assert result.returncode == 0, f"{name} was not accepted:\n{result.stdout}"
        data = app.wait_for_device_file(name + ".prn")
        assert data, f"{name}: nothing reached the device"
        check_pin_job(data, key, name)

    # 2. The PIN is nowhere in the job's attributes.
    attrs = ps.job_attributes_text(app, 1)
    assert "job-id (integer) = 1" in attrs, attrs
    assert "4711" not in attrs and "job-password" not in attrs, attrs

    # 3. Submissions refused at once: nothing is created, nothing printed.
    refused = (
        ("hashed PIN", """  ATTR octetString job-password "a7a3b7f5a9f8e6d1c0b2a4f6e8d0c2b4a6f8e0d2c4b6a8f0e2d4c6b8a0f2e4d6"
  ATTR keyword job-password-encryption sha2-256""", "only unhashed"),
        ("letters in PIN", """  ATTR octetString job-password "47a1"
  ATTR keyword job-password-encryption none""", "digits"),
        ("long PIN", """  ATTR octetString job-password "123456789"
  ATTR keyword job-password-encryption none""", "digits"),
    )
    for name, attrs_text, reason in refused:
        test = ps.write_test(folder, name.replace(" ", "-"), ps.print_job_test(
            name, "application/postscript", attrs_text, "",
            status="client-error-attributes-or-values-not-supported"))
        result = app.ipp(test, document=args.postscript, verbose=True)
        assert result.returncode == 0, f"{name} was not refused as expected:\n{result.stdout}"
        assert reason in result.stdout, f"{name}: the message does not say why:\n{result.stdout}"
    # Job values the device cannot take are refused with the job request too.
    for name, job_attrs, reason in (
            ("unknown box value", "  ATTR keyword box-number abc", "is not a number"),
            ("unknown finishing", "  ATTR enum finishings 50", "cannot do the finishing")):
        test = ps.write_test(folder, name.replace(" ", "-"), ps.print_job_test(
            name, "application/postscript", "", job_attrs,
            status="client-error-attributes-or-values-not-supported"))
        result = app.ipp(test, document=args.postscript, verbose=True)
        assert result.returncode == 0, f"{name} was not refused as expected:\n{result.stdout}"
        assert reason in result.stdout, f"{name}: the message does not say why:\n{result.stdout}"

    # 4. Bad documents and values: aborted with a reason, nothing sent.
    text_file = os.path.join(folder, "not-a-pdf.txt")
    with open(text_file, "w") as f:
        f.write("This is plain text, not a PDF document.\n")
    aborted = (
        ("not a PDF", "application/pdf", text_file, "", "is not a PDF document"),
    )
    for name, fmt, document, job_attrs, reason in aborted:
        test = ps.write_test(folder, name.replace(" ", "-"),
                             ps.print_job_test(name, fmt, "", job_attrs))
        result = app.ipp(test, document=document, verbose=True)
        assert result.returncode == 0, f"{name} was not accepted:\n{result.stdout}"
        data = app.wait_for_device_file(name + ".prn")
        assert not data, f"{name}: data reached the device"
        job_id = ps.job_ids(result.stdout)[0]
        state = ps.job_attributes_text(app, job_id)
        assert "job-state (enum) = aborted" in state, f"{name}:\n{state}"
        assert reason in state, f"{name}: no reason in the job:\n{state}"

    # 5. None of the PINs sent reached the log.
    check_log_hides_pins(app, ["4711", "47a1", "123456789"])

    empty = os.path.join(folder, "empty.ps")
    open(empty, "w").close()
    test = ps.write_test(folder, "empty", ps.print_job_test(
        "empty", "application/postscript", status="client-error-bad-request"))
    assert app.ipp(test, document=empty).returncode == 0, "an empty document was not refused"

    # 6. A malformed request gets an HTTP error, and the application serves on.
    connection = http.client.HTTPConnection("localhost", app.port, timeout=10)
    connection.request("POST", "/ipp/print/talverin", body=b"\x02\x00\x00\x0b\xff\xff garbage",
                       headers={"Content-Type": "application/ipp"})
    assert connection.getresponse().status >= 400
    connection.close()
    served = app.ipp("get-printer-attributes")
    assert served.returncode == 0, "the application stopped serving:\n" + served.stdout


def run_limit_case(app, args):
    """A document past the limit is refused while it is uploaded."""
    big = os.path.join(app.root, "big.ps")
    with open(args.postscript, "rb") as src, open(big, "wb") as f:
        f.write(src.read())
        f.write(b"%" + b"x" * 1023 + b"\n" * 1)
        f.write((b"% filler line to pass the size limit\n") * 40000)
    printer = ipp_wire.Printer(app.port)
    with open(big, "rb") as f:
        response = printer.print_job(f.read(), "application/postscript", name="too large")
    assert not response.ok, f"an oversized document was accepted: {response}"
    assert not app.wait_for_device_file("too large.prn"), "an oversized document was printed"
    job_id = response.first("job-id")
    if job_id is not None:
        assert printer.job_state(job_id) == "aborted", printer.job(job_id)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--cipher-config", required=True)
    parser.add_argument("--postscript", required=True)
    parser.add_argument("--pdf", required=True)
    args = parser.parse_args()
    args.postscript = os.path.abspath(args.postscript)
    args.pdf = os.path.abspath(args.pdf)
    key = ps.des_key(args.cipher_config)

    for options, case in (((), run_main_cases), (("-o", "max-document-size=1"), run_limit_case)):
        app = ps.PrinterApp(args.source, args.app, args.cipher_config, options=options)
        try:
            if case is run_main_cases:
                case(app, args, key)
            else:
                case(app, args)
            app.stop()
        except BaseException:
            print(app.output())
            raise
        finally:
            app.cleanup()
    print("printer-app jobs: all checks passed")


if __name__ == "__main__":
    main()
