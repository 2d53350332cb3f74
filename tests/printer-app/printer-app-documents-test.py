#!/usr/bin/env python3
"""Documents through the Printer Application that must not run away, checked
on what reaches the device.

Checked, with a file device:
- only formats it can print are offered, and only those are taken: any
  other is refused at submission by Print-Job, Validate-Job and
  Send-Document with document-format-not-supported, and a document sent as
  application/octet-stream is typed by its first bytes (printed when they are
  PostScript, refused when they are no format the printer reads);
- a 1-bit PWG raster page prints as sent, white where it is white;
- PNG and plain text print (the PNG as
  deflated image data about the size of the picture, rendered by Ghostscript
  dark where the picture is dark; the text in the job's font and layout);
- a damaged 108-byte PNG and a 500-byte JPEG claiming 65500x16000 pixels end
  within seconds as aborted with a reason, nothing sent, the application's
  memory barely moved, and the next job prints;
- a box file name reaches the PJL header exactly as sent;
- a raster page claiming a page size of 0xFFFFFFFF points prints on the job's
  paper, and one 300000 samples wide is refused;
- a chunked upload that never ends is refused once it passes the size limit,
  long before the client is done, and nothing large is left in the spool.

Checked, with a slow socket device: a job cancelled while it is being sent
(PostScript, PDF, JPEG, PWG raster) ends cancelled by the user, without a
document error, and the device receives nothing more after the bytes already
under way.
"""

import argparse
import os
import re
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipp_wire  # noqa: E402
import papp_support as ps  # noqa: E402

A4 = ("keyword", "media", "iso_a4_210x297mm")


# --- documents ------------------------------------------------------------

def png_bytes(width, height, rows):
    """A gray 8-bit PNG from a list of row byte strings."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def half_dark_png(width=800, height=1000):
    """Left half black, right half a light gradient: dark where it should be."""
    rows = [bytes([0] * (width // 2)) + bytes(200 + (x % 50) for x in range(width - width // 2))
            for _ in range(height)]
    return png_bytes(width, height, rows)


def gs_jpeg(folder, size, noise=True):
    """A gray JPEG of size x size pixels made by Ghostscript."""
    source = os.path.join(folder, "picture.ps")
    target = os.path.join(folder, f"picture-{size}.jpg")
    with open(source, "wb") as f:
        f.write(b"%%!PS\n%d %d scale\n%d %d 8 [%d 0 0 -%d 0 %d] currentfile image\n"
                % (size, size, size, size, size, size, size))
        f.write(os.urandom(size * size) if noise else bytes(size * size))
        f.write(b"\nshowpage\n")
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=jpeggray",
                    "-dJPEGQ=90", f"-g{size}x{size}", "-r72", "-sOutputFile=" + target, source],
                   check=True)
    with open(target, "rb") as f:
        return f.read()


def jpeg_bomb(folder):
    """A small sound JPEG whose frame header then claims 65500 x 16000."""
    data = bytearray(gs_jpeg(folder, 16, noise=False))
    for i in range(2, len(data) - 9):
        if data[i] == 0xFF and data[i + 1] in (0xC0, 0xC2):
            data[i + 5:i + 9] = struct.pack(">HH", 16000, 65500)
            return bytes(data)
    raise AssertionError("no frame header in the JPEG")


def pwg_header(width, height, page_size=(595, 842), dpi=72, bits=8):
    """A PWG raster page header for 8-bit or 1-bit gray."""
    h = bytearray(1796)
    h[0:9] = b"PwgRaster"

    def put(offset, value):
        h[offset:offset + 4] = struct.pack(">I", value)
    put(276, dpi)
    put(280, dpi)
    put(352, page_size[0])
    put(356, page_size[1])
    put(372, width)
    put(376, height)
    put(384, bits)
    put(388, bits)
    put(392, (width * bits + 7) // 8)
    put(400, 18)  # sgray
    put(420, 1)
    put(452, 1)  # pages in the document
    return bytes(h)


def pwg_lines(rows):
    """Rows in PWG's line compression: literal runs of at most 128 samples."""
    out = bytearray()
    for row in rows:
        out.append(0)
        for start in range(0, len(row), 128):
            run = row[start:start + 128]
            out.append(257 - len(run) if len(run) > 1 else 0)
            out += run
    return bytes(out)


def pwg_document(pages, width, height, page_size=(595, 842), dpi=72, noise=False):
    out = bytearray(b"RaS2")
    for _ in range(pages):
        out += pwg_header(width, height, page_size, dpi)
        rows = [os.urandom(width) if noise else bytes([255]) * width for _ in range(height)]
        out += pwg_lines(rows)
    return bytes(out)


def one_bit_page(width, height):
    """A 1-bit gray PWG raster page, left half black (0 bits), right half
    white (1 bits), in a one-page document."""
    row = bytearray((width + 7) // 8)
    for x in range(width // 2, width):
        row[x // 8] |= 0x80 >> (x % 8)
    return (b"RaS2" + pwg_header(width, height, bits=1)
            + pwg_lines([bytes(row)] * height))


def big_postscript(path, megabytes):
    with open(path, "wb") as f:
        f.write(b"%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n")
        line = b"% " + b"filler " * 10 + b"\n"
        f.write(line * (megabytes * 1024 * 1024 // len(line)))
        f.write(b"showpage\n%%EOF\n")
    with open(path, "rb") as f:
        return f.read()


def image_pdf(pages, side):
    """A PDF of `pages` pages, each showing one side x side gray noise picture."""
    image = zlib.compress(os.urandom(side * side), 1)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
               b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n"
               % (side, side, len(image)) + image + b"\nendstream",
               b"<< /Length 30 >>\nstream\nq 500 0 0 500 40 150 cm /I Do Q\nendstream"]
    kids = []
    for _ in range(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       b"/Resources << /XObject << /I 3 0 R >> >> /Contents 4 0 R >>")
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


# --- the device -----------------------------------------------------------

class SlowDevice:
    """A socket device that reads at `rate` bytes a second and notes, per
    connection, what arrived and when."""

    def __init__(self, rate):
        self.rate = rate
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 128 * 1024)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.connections = []  # dicts: data (bytearray), last (time), closed
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            record = {"data": bytearray(), "last": time.monotonic(), "closed": False}
            with self.lock:
                self.connections.append(record)
            threading.Thread(target=self._read, args=(conn, record), daemon=True).start()

    def _read(self, conn, record):
        step = max(4096, self.rate // 50)
        with conn:
            while True:
                data = conn.recv(step)
                if not data:
                    break
                with self.lock:
                    record["data"] += data
                    record["last"] = time.monotonic()
                time.sleep(len(data) / self.rate)
        record["closed"] = True

    def current(self):
        with self.lock:
            return self.connections[-1] if self.connections else None


# --- cases ----------------------------------------------------------------

def wait_state(printer, job_id, states, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        state = printer.job_state(job_id)
        if state in states:
            return state
        time.sleep(0.1)
    raise AssertionError(f"job {job_id} still {printer.job_state(job_id)} after {timeout} s")


def resident_kib(pid):
    """Resident memory of the application (the process under the run script)."""
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def postscript_of(data):
    return data[len(ps.pjl_header(data)):]


def render_gray(app, data):
    """Ghostscript's 20-dpi gray rendering of the device data's PostScript:
    (width, height, samples)."""
    source = os.path.join(app.root, "render.ps")
    with open(source, "wb") as f:
        f.write(postscript_of(data).split(ps.UEL)[0])
    result = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
                             "-r20", "-sOutputFile=-", source], capture_output=True, check=True)
    match = re.match(rb"P5\s+(?:#[^\n]*\n)?(\d+)\s+(\d+)\s+255\s", result.stdout)
    assert match, result.stdout[:64]
    return int(match.group(1)), int(match.group(2)), result.stdout[match.end():]


def run_file_device_cases(app, args):
    printer = ipp_wire.Printer(app.port)
    folder = app.root

    # 1. Offered formats: what the application decodes itself, and no more.
    offered = set(printer.attributes(["document-format-supported"])
                  .attrs.get("document-format-supported", []))
    for fmt in ("application/pdf", "application/postscript", "image/jpeg", "image/png",
                "image/pwg-raster", "text/plain"):
        assert fmt in offered, f"{fmt} is not offered: {sorted(offered)}"

    # 1b. Formats not offered are refused before a job exists, by every
    #     request that names a document's format; a document of unknown type
    #     is typed by its first bytes.
    gif = b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00" \
          b"\x01\x00\x01\x00\x00\x02\x02D\x01\x00;"
    fmt_attr = lambda fmt: ("mimeMediaType", "document-format", fmt)  # noqa: E731
    user = ("name", "requesting-user-name", "alice")
    for fmt in sorted(offered):
        response = printer.request(ipp_wire.VALIDATE_JOB, [user, fmt_attr(fmt)])
        assert response.ok, f"Validate-Job refused the offered {fmt}: {response}"
    created = printer.request(ipp_wire.CREATE_JOB, [user, ("name", "job-name", "two parts")])
    assert created.ok, created
    jobs_before = len(printer.jobs("all"))
    for fmt in ("image/gif", "image/tiff", "application/vnd.hp-pcl", "text/html"):
        assert fmt not in offered, f"{fmt} is offered"
        for operation, name, document, extra in (
                (ipp_wire.PRINT_JOB, "Print-Job", gif, [("name", "job-name", "gif")]),
                (ipp_wire.VALIDATE_JOB, "Validate-Job", None, []),
                (ipp_wire.SEND_DOCUMENT, "Send-Document", gif,
                 [("integer", "job-id", created.first("job-id")),
                  ("boolean", "last-document", True)])):
            response = printer.request(operation, [user, *extra, fmt_attr(fmt)],
                                       document=document)
            assert response.status == ipp_wire.DOCUMENT_FORMAT_NOT_SUPPORTED, \
                f"{name} with {fmt}: {response}"
            assert response.attrs.get("document-format") == [fmt], f"{name}: {response}"
    # Sent as application/octet-stream, or with no format (the printer's
    # default, application/octet-stream).
    postscript = open(args.postscript, "rb").read()
    for name, document, fmt, printed in (
            ("typed postscript", postscript, [fmt_attr("application/octet-stream")], True),
            ("typed gif", gif, [fmt_attr("application/octet-stream")], False),
            ("untyped gif", gif, [], False)):
        response = printer.request(ipp_wire.PRINT_JOB, [user, ("name", "job-name", name), *fmt],
                                   [A4], document)
        if printed:
            assert response.ok, f"{name}: {response}"
            assert app.wait_for_device_file(name + ".prn"), f"{name} did not print"
        else:
            assert response.status == ipp_wire.DOCUMENT_FORMAT_NOT_SUPPORTED, f"{name}: {response}"
            assert "not one the printer recognises" in response.first("status-message", "")
    assert len(printer.jobs("all")) == jobs_before + 1, "a refused document made a job"
    printer.cancel(created.first("job-id"))

    # 1c. A 1-bit raster page: PAPPL hands over its lines as sent, an eighth
    #     of the 8-bit lines of the printer's page header.
    response = printer.print_job(one_bit_page(601, 400), "image/pwg-raster", name="one bit",
                                 job_attrs=[A4])
    assert response.ok, response
    data = app.wait_for_device_file("one bit.prn")
    assert data, "the 1-bit raster page did not print"
    assert b"/Width 601 /Height 400 /BitsPerComponent 1" in data, postscript_of(data)[:800]
    width, height, samples = render_gray(app, data)
    middle = samples[(height // 2) * width:(height // 2 + 1) * width]
    assert max(middle[2:width // 2 - 2]) < 64 and min(middle[width // 2 + 2:-2]) > 192, \
        f"the 1-bit page is not rendered as sent: {list(middle)}"

    # 2. Hostile pictures: refused quickly, with a reason, nothing sent.
    truncated = half_dark_png(300, 200)[:108]
    before = resident_kib(app.process.pid)
    for name, fmt, document, reason in (
            ("damaged png", "image/png", truncated, "damaged"),
            ("jpeg bomb", "image/jpeg", jpeg_bomb(folder), "larger than the printer takes")):
        start = time.monotonic()
        response = printer.print_job(document, fmt, name=name, job_attrs=[A4])
        assert response.ok, f"{name}: {response}"
        job_id = response.first("job-id")
        assert wait_state(printer, job_id, {"aborted", "completed"}, timeout=20) == "aborted"
        took = time.monotonic() - start
        message = printer.job(job_id).first("job-state-message", "")
        assert reason in message, f"{name}: the job's message is {message!r}"
        assert took < 10, f"{name} took {took:.1f} s"
        assert not app.wait_for_device_file(name + ".prn", timeout=1), f"{name} reached the device"
        print(f"{name}: aborted in {took:.2f} s: {message}")
    grown = resident_kib(app.process.pid) - before
    assert grown < 200 * 1024, f"the application grew by {grown} KiB on the hostile pictures"

    # 3. A sound PNG, after them: deflated image data, dark where it is dark.
    picture = half_dark_png()
    response = printer.print_job(picture, "image/png", name="picture", job_attrs=[A4])
    assert response.ok, response
    data = app.wait_for_device_file("picture.prn")
    assert data, "the PNG did not print"
    assert b"/FlateDecode filter >> image" in data, "the picture is not sent deflated"
    assert len(data) < 300 * 1024, f"an 800x1000 picture took {len(data)} bytes"
    width, height, samples = render_gray(app, data)
    middle = samples[(height // 2) * width:(height // 2 + 1) * width]
    dark = [x for x in range(width) if middle[x] < 64]
    light = [x for x in range(width) if 150 < middle[x] < 255]
    assert dark and light and max(dark) < min(light), "the picture is not rendered as sent"

    # 4. Plain text in the job's layout.
    response = printer.print_job(b"Dear all,\n\tsee (attached).\fPage two\n", "text/plain",
                                 name="letter", job_attrs=[A4])
    assert response.ok, response
    data = app.wait_for_device_file("letter.prn")
    assert data, "the text did not print"
    text = postscript_of(data)
    for expected in (b"%%Page: 1 1", b"(Dear all,) show", b"(        see \\(attached\\).) show",
                     b"%%Page: 2 2", b"(Page two) show", b"%%Pages: 2"):
        assert expected in text, f"{expected!r} missing from the text job"
    assert b"%%BeginFeature: *PageSize A4" in text

    # 5. The box file name as sent.
    response = printer.print_job(open(args.postscript, "rb").read(), "application/postscript",
                                 name="boxed", job_attrs=[A4, ("integer", "box-number", 5),
                                                          ("name", "box-file-name",
                                                           "[draft] a\\b")])
    assert response.ok, response
    data = app.wait_for_device_file("boxed.prn")
    assert data and b'@PJL SET BOXFILENAME = "[draft] a\\b"\n' in ps.pjl_header(data), \
        ps.pjl_header(data or b"@PJL ENTER LANGUAGE = POSTSCRIPT\n")

    # 6. A raster page size no paper has: the job's paper.
    raster = pwg_document(1, 60, 80, page_size=(0xFFFFFFFF, 0xFFFFFFFF))
    response = printer.print_job(raster, "image/pwg-raster", name="raster size", job_attrs=[A4])
    assert response.ok, response
    data = app.wait_for_device_file("raster size.prn")
    assert data, "the raster page did not print"
    assert b"%%PageBoundingBox: 0 0 595 842\n" in data, postscript_of(data)[:600]
    assert b"-2147483648" not in data
    response = printer.print_job(pwg_document(1, 300000, 2), "image/pwg-raster", name="raster wide",
                                 job_attrs=[A4])
    job_id = response.first("job-id")
    assert job_id and wait_state(printer, job_id, {"aborted", "completed"}) == "aborted", response
    assert "larger than any paper" in printer.job(job_id).first("job-state-message", "")
    assert not app.wait_for_device_file("raster wide.prn", timeout=1), "a 300000-sample row printed"

    # 7. An upload that never ends: refused once past the limit (4 MiB).
    sent = [0]

    def endless():
        block = b"% an upload that never ends\n" * 37000
        while sent[0] < 1024 * 1024 * 1024:
            sent[0] += len(block)
            yield block
    start = time.monotonic()
    try:
        response = printer.print_job(endless(), "application/postscript", name="endless",
                                     job_attrs=[A4])
        refused = not response.ok
    except (ConnectionError, socket.timeout, OSError):
        refused = True
    took = time.monotonic() - start
    print(f"endless upload: stopped after {sent[0] / 1048576:.1f} MiB sent, {took:.1f} s")
    assert refused, "the endless upload was accepted"
    assert sent[0] < 64 * 1024 * 1024, f"the application read {sent[0]} bytes before refusing"
    spool = os.path.join(app.state, "spool")
    large = [name for name in os.listdir(spool)
             if os.path.getsize(os.path.join(spool, name)) > 5 * 1024 * 1024]
    assert not large, f"large spool files left: {large}"
    assert printer.attributes(["printer-state"]).ok, "the application stopped serving"


def cancel_case(app, device, printer, name, fmt, document):
    """Cancels a job while the device receives it; returns what it measured."""
    connections = len(device.connections)
    threading.Thread(target=lambda: printer.print_job(document, fmt, name=name, job_attrs=[A4],
                                                      ), daemon=True).start()
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        record = device.current()
        if len(device.connections) > connections and len(record["data"]) > 512 * 1024:
            break
        time.sleep(0.02)
    else:
        raise AssertionError(f"{name}: the device got no data")
    processing = [job_id for job_id, state in printer.jobs() if state == "processing"]
    assert processing, f"{name}: no job processing"
    job_id = processing[0]
    at_cancel = len(record["data"])
    canceled_at = time.monotonic()
    assert printer.cancel(job_id).ok, f"{name}: Cancel-Job failed"
    assert wait_state(printer, job_id, {"canceled", "aborted", "completed"}, 20) == "canceled"
    time.sleep(2.5)
    after = len(record["data"]) - at_cancel
    last = record["last"] - canceled_at
    reasons = printer.job(job_id).attrs.get("job-state-reasons", [])
    message = printer.job(job_id).first("job-state-message", "")
    print(f"{name}: {after / 1048576:.2f} MiB after the cancel, last byte {last:.2f} s after it; "
          f"reasons {reasons}")
    assert "document-unprintable-error" not in reasons and "cannot be printed" not in message, \
        f"{name}: {reasons} {message!r}"
    assert after < 8 * 1024 * 1024, f"{name}: {after} bytes reached the device after the cancel"
    assert last < 3.0, f"{name}: the device still got data {last:.2f} s after the cancel"


def run_cancel_cases(app, device, folder):
    printer = ipp_wire.Printer(app.port)
    big_ps = big_postscript(os.path.join(folder, "big.ps"), 64)
    cases = (
        ("cancel postscript", "application/postscript", big_ps),
        ("cancel pdf", "application/pdf", image_pdf(12, 1600)),
        ("cancel jpeg", "image/jpeg", gs_jpeg(folder, 4000)),
        ("cancel raster", "image/pwg-raster", pwg_document(4, 2480, 3508, dpi=300, noise=True)),
    )
    for name, fmt, document in cases:
        cancel_case(app, device, printer, name, fmt, document)

    # Cancelled before it reaches the device (while the PDF is converted).
    response = printer.print_job(image_pdf(40, 1600), "application/pdf", name="early",
                                 job_attrs=[A4])
    assert response.ok, response
    job_id = response.first("job-id")
    assert printer.cancel(job_id).ok
    assert wait_state(printer, job_id, {"canceled", "aborted", "completed"}) == "canceled"
    reasons = printer.job(job_id).attrs.get("job-state-reasons", [])
    assert "document-unprintable-error" not in reasons, reasons


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--cipher-config", required=True)
    parser.add_argument("--postscript", required=True)
    args = parser.parse_args()
    args.postscript = os.path.abspath(args.postscript)
    for tool in ("gs", "pdftops"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            ps.skip(f"{tool} is not installed")

    app = ps.PrinterApp(args.source, args.app, args.cipher_config,
                        options=("-o", "max-document-size=4"))
    try:
        run_file_device_cases(app, args)
        app.stop()
    except BaseException:
        print(app.output())
        raise
    finally:
        app.cleanup()

    device = SlowDevice(rate=8 * 1024 * 1024)
    app = ps.PrinterApp(args.source, args.app, args.cipher_config,
                        device=f"socket://127.0.0.1:{device.port}")
    try:
        run_cancel_cases(app, device, app.root)
        app.stop()
    except BaseException:
        print(app.output())
        raise
    finally:
        app.cleanup()
    print("printer-app documents: all checks passed")


if __name__ == "__main__":
    main()
