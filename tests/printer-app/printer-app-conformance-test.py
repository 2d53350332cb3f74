#!/usr/bin/env python3
"""CUPS's own IPP conformance files, ipp-1.1.test and ipp-2.0.test, against
the Printer Application's printer.

The files print the documents they name from their own folder, so they are
copied into a temporary folder beside A4 and US Letter PDF and PostScript
documents and colour and gray JPEG pictures.
"""

import argparse
import os
import shutil
import time
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import papp_support as ps  # noqa: E402

SUITES = ("ipp-1.1", "ipp-2.0")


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
        for suite in SUITES:
            shutil.copy(f"/usr/share/cups/ipptool/{suite}.test", folder)
        for size in ("a4", "letter"):
            shutil.copy(args.pdf, os.path.join(folder, f"document-{size}.pdf"))
            shutil.copy(args.postscript, os.path.join(folder, f"document-{size}.ps"))
        for name in ("color.jpg", "gray.jpg"):
            shutil.copy(args.jpeg, os.path.join(folder, name))
        failures = []
        for suite in SUITES:
            result = app.ipp(os.path.join(folder, suite + ".test"),
                             document=os.path.join(folder, "document-a4.pdf"))
            print(result.stdout)
            if result.returncode != 0:
                failures.append(suite)
        assert not failures, "failed: " + ", ".join(failures)
        app.stop()
    except BaseException:
        print(app.output())
        raise
    finally:
        app.cleanup()
    print("printer-app conformance: all checks passed")


if __name__ == "__main__":
    main()
