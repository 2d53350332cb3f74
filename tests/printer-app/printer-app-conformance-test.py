#!/usr/bin/env python3
"""CUPS's own IPP conformance files against the Printer Application's
printer: ipp-everywhere.test, which runs ipp-1.1.test and ipp-2.0.test first.

The files print the documents they name from their own folder, so they are
copied into a temporary folder beside A4 and US Letter PDF and PostScript
documents and colour and gray JPEG pictures.

Every test must pass but for the printer attributes PAPPL 1.3 cannot give
(docs/printer-app-ipp.md lists them with the reasons): in the test that asks
for them, they are the only expectations allowed to fail.
"""

import argparse
import os
import re
import shutil
import time
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import papp_support as ps  # noqa: E402

SUITES = ("ipp-1.1", "ipp-2.0", "ipp-everywhere")

# The failures PAPPL 1.3 leaves: test name, then the attributes it may miss.
KNOWN_GAPS = {
    "PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes": {
        "preferred-attributes-supported",
        "overrides-supported",
        "print-rendering-intent-default",
        "print-rendering-intent-supported",
    },
}


def unexpected_failures(output):
    """The failed tests and expectations of `ipptool -t` output that are not
    among KNOWN_GAPS."""
    problems, current = [], None
    for line in output.splitlines():
        failed = re.match(r"^\s{4}(\S.*?)\s+\[FAIL\]$", line)
        if failed:
            current = failed.group(1)
            if current not in KNOWN_GAPS:
                problems.append(f"test failed: {current}")
            continue
        if re.match(r"^\s{4}\S", line):
            current = None
        expected = re.match(r"^\s+EXPECTED: (\S+)$", line)
        if current in KNOWN_GAPS and line.strip().startswith("EXPECTED:"):
            if not expected or expected.group(1) not in KNOWN_GAPS[current]:
                problems.append(f"{current}: {line.strip()}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    for name in ("--source", "--app", "--cipher-config", "--postscript", "--pdf", "--jpeg"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    app = ps.PrinterApp(args.source, args.app, args.cipher_config)
    started = time.monotonic()
    try:
        # ipp-1.1.test expects printer-up-time above 0, and the printer counts
        # whole seconds since it started: give it its first second.
        time.sleep(max(0.0, 1.5 - (time.monotonic() - started)))
        folder = os.path.join(app.root, "conformance")
        os.makedirs(folder)
        for size in ("a4", "letter"):
            shutil.copy(args.pdf, os.path.join(folder, f"document-{size}.pdf"))
            shutil.copy(args.postscript, os.path.join(folder, f"document-{size}.ps"))
        for name in ("color.jpg", "gray.jpg"):
            shutil.copy(args.jpeg, os.path.join(folder, name))
        # ipp-everywhere.test includes the other two.
        for suite in SUITES:
            shutil.copy(f"/usr/share/cups/ipptool/{suite}.test", folder)
        result = app.ipp(os.path.join(folder, "ipp-everywhere.test"),
                         document=os.path.join(folder, "document-a4.pdf"))
        print(result.stdout)
        failures = unexpected_failures(result.stdout)
        if result.returncode != 0 and "[FAIL]" not in result.stdout:
            failures.append("ipptool failed:\n" + result.stderr)
        assert not failures, "\n".join(failures)
        app.stop()
    except BaseException:
        print(app.output())
        raise
    finally:
        app.cleanup()
    print("printer-app conformance: all checks passed")


if __name__ == "__main__":
    main()
