#!/usr/bin/env python3
"""Every job attribute the Printer Application advertises, from IPP request to
the bytes its device receives.

Checked:
- copies (collated and not) of PostScript, PDF, JPEG and PNG documents: the
  device is told the number and the collation, and Ghostscript renders as
  many pages as were asked for; the pages of a page range of a PDF document
  are the only ones printed; sides, finishings, output bin, media size,
  source and type arrive as the PPD's feature code;
- a job without a tray prints from the PPD's default tray (Auto);
- job-accounting-user-id is the name the job is booked to (the USERNAME
  line) and never turns on user authentication; job-account-id is the
  section code;
- the printer's box-number-default stores a job that names no box;
- the ID a PIN job is held under stays the job's message once it has ended;
- store-and-print without a box, box 0, a PIN with a box, an account code
  the device cannot take, a page range of a PostScript document are refused when the job is submitted with
  client-error-attributes-or-values-not-supported and the reason; a
  job-password sent with Send-Document is refused and named among the
  unsupported attributes; a cancelled job's PIN is erased.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import papp_support as ps  # noqa: E402


job_test = ps.print_job_test


def gray_png(path):
    """A small gray PNG picture."""
    width, height = 40, 30
    raw = b"".join(b"\x00" + bytes((x * 6) % 256 for x in range(width)) for _ in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


MEDIA_COL_A5 = """  ATTR collection media-col {
    MEMBER collection media-size {
      MEMBER integer x-dimension 14800
      MEMBER integer y-dimension 21000
    }
    MEMBER keyword media-source tray-2
    MEMBER keyword media-type cardstock
  }"""

# Finishings by number: 28 staple-dual-left, 78 punch-triple-left, 100 fold-z,
# 13 booklet-maker.
# name, format key, job attributes, media, lines that must be in the device
# data, lines that must not, pages Ghostscript renders (None: not rendered).
DEVICE_CASES = (
    ("copies collated", "ps", "  ATTR integer copies 3", None,
     [b"<</NumCopies 3>>setpagedevice", b"%%BeginFeature: *QVCollate True"], [], 3),
    ("copies uncollated", "pdf", """  ATTR integer copies 2
  ATTR keyword multiple-document-handling separate-documents-uncollated-copies""", None,
     [b"<</NumCopies 2>>setpagedevice", b"%%BeginFeature: *QVCollate False"], [], 2),
    ("copies of a picture", "jpeg", "  ATTR integer copies 2", None,
     [b"<</NumCopies 2>>setpagedevice"], [], 2),
    # A PNG is turned into PostScript once, like a JPEG: the device copies it.
    ("copies of a png", "png", """  ATTR integer copies 2
  ATTR resolution printer-resolution 300dpi""", None, [b"<</NumCopies 2>>setpagedevice"], [], 2),
    ("one copy", "ps", "", None, [b"%%BeginFeature: *InputSlot Auto"], [b"NumCopies"], 1),
    # The setpagedevice keys, whatever the PPD calls its two-sided option.
    ("long edge", "ps", "  ATTR keyword sides two-sided-long-edge", None,
     [b"/Duplex true", b"/Tumble false"], [b"/Duplex false", b"/Tumble true"], None),
    ("short edge", "ps", "  ATTR keyword sides two-sided-short-edge", None,
     [b"/Duplex true", b"/Tumble true"], [b"/Duplex false", b"/Tumble false"], None),
    ("finishings", "ps", """  ATTR enum finishings 28,78,100
  ATTR keyword output-bin face-up""", None,
     [b"%%BeginFeature: *Staple DualLeft", b"%%BeginFeature: *Punch 3Hole",
      b"%%BeginFeature: *Fold ZFold", b"<</OutputType (FACEUP)>>setpagedevice"], [], None),
    ("booklet", "ps", "  ATTR enum finishings 13", None,
     [b"<</QVCombination 1>>setpagedevice"], [], None),
    ("media col", "pdf", "", MEDIA_COL_A5,
     [b"%%BeginFeature: *PageSize A5", b"%%BeginFeature: *InputSlot Tray2",
      b"<</MediaType (Thick1)>>setpagedevice"], [], 1),
    ("page range", "pdf3", "  ATTR rangeOfInteger page-ranges 2-3", None, [], [], 2),
    ("accounting", "ps", """  ATTR name job-accounting-user-id bob
  ATTR name job-account-id A12""", None,
     [b'@PJL SET USERNAME = "bob"\n', b'@PJL SET QVSECTIONNAME = "A12"\n'],
     [b"QVUSERNAME", b"BOXHOLDTYPE", b'USERNAME = "alice"'], None),
)


def check_device_cases(app, docs):
    failures = []
    for name, kind, job_attrs, media, present, absent, pages in DEVICE_CASES:
        fmt, document = docs[kind]
        test = ps.write_test(app.root, re.sub(r"\W", "-", name),
                             job_test(name, fmt, job_attrs=job_attrs,
                                      media=media or "  ATTR keyword media iso_a4_210x297mm"))
        result = app.ipp(test, document=document, verbose=True)
        if result.returncode != 0:
            failures.append(f"{name}: not accepted:\n{result.stdout[-1500:]}")
            continue
        data = app.wait_for_device_file(name + ".prn")
        if not data:
            failures.append(f"{name}: nothing reached the device")
            continue
        failures += [f"{name}: {line!r} missing" for line in present if line not in data]
        failures += [f"{name}: {line!r} present" for line in absent if line in data]
        if pages is not None:
            got = ps.rendered_pages(data, app.root)
            if got != pages:
                failures.append(f"{name}: Ghostscript renders {got} pages, not {pages}")
    assert not failures, "\n".join(failures)


SET_BOX_DEFAULT = """
{{
  OPERATION Set-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  GROUP printer-attributes-tag
  ATTR integer box-number-default {number}
  STATUS successful-ok
}}
"""


def check_box_default_and_messages(app, docs):
    fmt, document = docs["ps"]
    # 1. The printer's default box stores a job that names none.
    assert app.ipp(ps.write_test(app.root, "box5", SET_BOX_DEFAULT.format(number=5))).returncode == 0
    result = app.ipp(ps.write_test(app.root, "boxdefault", job_test("box default", fmt)),
                     document=document, verbose=True)
    assert result.returncode == 0, result.stdout
    data = app.wait_for_device_file("box default.prn")
    assert data and b"@PJL SET BOXHOLD = STORE\n" in data and b"@PJL SET BOXNUM = 5\n" in data, \
        ps.pjl_header(data) if data else "nothing reached the device"
    state = ps.job_attributes_text(app, ps.job_ids(result.stdout)[0])
    assert "Stored in box 5 at the printer." in state, state
    assert app.ipp(ps.write_test(app.root, "box0", SET_BOX_DEFAULT.format(number=0))).returncode == 0

    # 2. The ID a PIN job is held under outlives the job.
    result = app.ipp(ps.write_test(app.root, "pin", job_test(
        "pin message", fmt, operation_attrs='  ATTR octetString job-password "4711"')),
        document=document, verbose=True)
    assert result.returncode == 0, result.stdout
    assert app.wait_for_device_file("pin message.prn"), "the PIN job did not print"
    state = ps.job_attributes_text(app, ps.job_ids(result.stdout)[0])
    assert "job-state (enum) = completed" in state, state
    assert 'under the ID \\"alice\\"' in state or 'under the ID "alice"' in state, state


REFUSED = (
    ("store without box", "", """  ATTR integer box-number 0
  ATTR boolean store-and-print true""", "needs a", "Create-Job"),
    ("box zero", "", "  ATTR keyword box-number 00000", "names no box", "Print-Job"),
    ("pin with box", '  ATTR octetString job-password "4711"', "  ATTR integer box-number 7",
     "cannot be combined", "Print-Job"),
    ("long account", "", "  ATTR name job-account-id 123456789", "longer than 8", "Validate-Job"),
    ("pages of postscript", "", "  ATTR rangeOfInteger page-ranges 1-1", "only from a PDF",
     "Print-Job"),
    ("accounting user line end", "", '  ATTR name job-accounting-user-id "bob\\n@PJL"',
     "control character", "Print-Job"),
)

CREATE_AND_SEND = """
{
  NAME "Create-Job with a PIN"
  OPERATION Create-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name alice
  ATTR octetString job-password "4711"
  STATUS successful-ok
  EXPECT job-id OF-TYPE integer DEFINE-VALUE PIN_JOB
}
{
  NAME "Create-Job without a PIN"
  OPERATION Create-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name alice
  STATUS successful-ok
  EXPECT job-id OF-TYPE integer DEFINE-VALUE PLAIN_JOB
}
{
  NAME "Send-Document with a PIN"
  OPERATION Send-Document
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $PLAIN_JOB
  ATTR name requesting-user-name alice
  ATTR mimeMediaType document-format application/postscript
  ATTR boolean last-document true
  ATTR octetString job-password "4711"
  FILE $filename
  STATUS client-error-attributes-or-values-not-supported
  EXPECT job-password IN-GROUP unsupported-attributes-tag
  EXPECT !job-password IN-GROUP operation-attributes-tag
}
{
  NAME "Cancel the PIN job"
  OPERATION Cancel-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $PIN_JOB
  ATTR name requesting-user-name alice
  STATUS successful-ok
}
{
  NAME "Cancel the other job"
  OPERATION Cancel-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $PLAIN_JOB
  ATTR name requesting-user-name alice
  STATUS successful-ok
}
"""


def responses(verbose_output):
    """The response parts of `ipptool -tv` output, without the requests."""
    shown, inside = [], False
    for line in verbose_output.splitlines():
        if "RECEIVED:" in line:
            inside = True
        elif line.startswith("    ") and not line.startswith("     "):
            inside = False
        if inside:
            shown.append(line)
    return "\n".join(shown)


def check_refusals(app, docs):
    fmt, document = docs["ps"]
    failures = []
    for name, operation_attrs, job_attrs, reason, operation in REFUSED:
        test = ps.write_test(app.root, re.sub(r"\W", "-", name), job_test(
            name, fmt, operation_attrs, job_attrs,
            status="client-error-attributes-or-values-not-supported", operation=operation))
        result = app.ipp(test, document=document, verbose=True)
        if result.returncode != 0 or reason not in result.stdout:
            failures.append(f"{name}: not refused with \"{reason}\":\n{result.stdout[-1500:]}")
        if os.path.exists(os.path.join(app.device, name + ".prn")):
            failures.append(f"{name}: reached the device")
    assert not failures, "\n".join(failures)

    result = app.ipp(ps.write_test(app.root, "create-send", CREATE_AND_SEND), document=document,
                     verbose=True)
    assert result.returncode == 0, result.stdout
    assert "4711" not in responses(result.stdout), "the PIN was echoed:\n" + result.stdout
    assert "Cancelled before printing: its PIN is erased." in app.output(), \
        "the cancelled job's PIN was not erased"


def three_page_pdf(folder):
    """A PDF document of three pages, made by Ghostscript."""
    source = os.path.join(folder, "three.ps")
    with open(source, "w") as f:
        f.write("%!PS\n" + "".join(f"/Helvetica findfont 24 scalefont setfont 72 720 moveto "
                                     f"(Page {n}) show showpage\n" for n in (1, 2, 3)))
    path = os.path.join(folder, "three.pdf")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-sPAPERSIZE=a4", "-sOutputFile=" + path, source], check=True)
    return path


def main():
    parser = argparse.ArgumentParser()
    for name in ("--source", "--app", "--cipher-config", "--postscript", "--pdf", "--jpeg"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    if not ps.have_ghostscript():
        ps.skip("Ghostscript (gs) is not installed")
    app = ps.PrinterApp(args.source, args.app, args.cipher_config)
    try:
        png = os.path.join(app.root, "gray.png")
        gray_png(png)
        docs = {"ps": ("application/postscript", os.path.abspath(args.postscript)),
                "pdf": ("application/pdf", os.path.abspath(args.pdf)),
                "jpeg": ("image/jpeg", os.path.abspath(args.jpeg)),
                "png": ("image/png", png),
                "pdf3": ("application/pdf", three_page_pdf(app.root))}
        check_device_cases(app, docs)
        check_box_default_and_messages(app, docs)
        check_refusals(app, docs)
        app.stop()
    except BaseException:
        print(app.output()[-8000:])
        raise
    finally:
        app.cleanup()
    print("printer-app attributes: all checks passed")


if __name__ == "__main__":
    main()
