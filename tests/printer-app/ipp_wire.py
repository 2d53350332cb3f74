"""A small IPP client for the tests, the soak and the benchmark: requests
built and responses read byte by byte, so a test controls what ipptool does
not (chunked uploads that never end, raster streams, cancels mid-job, many
clients at once).
"""

import http.client
import struct

PRINT_JOB = 0x0002
VALIDATE_JOB = 0x0004
CREATE_JOB = 0x0005
SEND_DOCUMENT = 0x0006
CANCEL_JOB = 0x0008
DOCUMENT_FORMAT_NOT_SUPPORTED = 0x040A
GET_JOB_ATTRIBUTES = 0x0009
GET_JOBS = 0x000A
GET_PRINTER_ATTRIBUTES = 0x000B

TAGS = {"integer": 0x21, "boolean": 0x22, "enum": 0x23, "octetString": 0x30, "text": 0x41,
        "name": 0x42, "keyword": 0x44, "uri": 0x45, "charset": 0x47, "naturalLanguage": 0x48,
        "mimeMediaType": 0x49}
JOB_STATES = {3: "pending", 4: "pending-held", 5: "processing", 6: "processing-stopped",
              7: "canceled", 8: "aborted", 9: "completed"}


def _value(kind, value):
    if kind in ("integer", "enum"):
        return struct.pack(">i", value)
    if kind == "boolean":
        return b"\x01" if value else b"\x00"
    return value if isinstance(value, bytes) else str(value).encode("utf-8")


def encode(operation, request_id, printer_uri, operation_attrs=(), job_attrs=()):
    """An IPP/2.0 request; attributes are (kind, name, value or list of values)."""
    out = bytearray(struct.pack(">BBHI", 2, 0, operation, request_id))
    base = [("charset", "attributes-charset", "utf-8"),
            ("naturalLanguage", "attributes-natural-language", "en"),
            ("uri", "printer-uri", printer_uri)]
    for group, attrs in ((0x01, base + list(operation_attrs)), (0x02, list(job_attrs))):
        if not attrs:
            continue
        out.append(group)
        for kind, name, values in attrs:
            values = values if isinstance(values, list) else [values]
            for i, value in enumerate(values):
                data = _value(kind, value)
                label = name.encode() if i == 0 else b""
                out += struct.pack(">BH", TAGS[kind], len(label)) + label
                out += struct.pack(">H", len(data)) + data
    out.append(0x03)
    return bytes(out)


class Response:
    """Status and attributes (name -> list of values) of an IPP response."""

    def __init__(self, data):
        self.version = data[0:2]
        self.status = struct.unpack(">H", data[2:4])[0]
        self.attrs = {}
        pos, name = 8, None
        while pos < len(data):
            tag = data[pos]
            pos += 1
            if tag == 0x03:
                break
            if tag < 0x10:
                continue
            name_len = struct.unpack(">H", data[pos:pos + 2])[0]
            pos += 2
            if name_len:
                name = data[pos:pos + name_len].decode("utf-8", "replace")
            pos += name_len
            value_len = struct.unpack(">H", data[pos:pos + 2])[0]
            pos += 2
            raw = data[pos:pos + value_len]
            pos += value_len
            if tag in (0x21, 0x23) and value_len == 4:
                value = struct.unpack(">i", raw)[0]
            elif tag == 0x22:
                value = raw == b"\x01"
            else:
                value = raw.decode("utf-8", "replace")
            if name_len:
                self.attrs.setdefault(name, []).append(value)
            elif name is not None:
                self.attrs.setdefault(name, []).append(value)

    @property
    def ok(self):
        return self.status < 0x100

    def first(self, name, default=None):
        values = self.attrs.get(name)
        return values[0] if values else default

    def __repr__(self):
        return f"<IPP status 0x{self.status:04x} {self.attrs}>"


class Printer:
    """One printer's IPP endpoint on the loopback interface."""

    def __init__(self, port, path="/ipp/print/talverin", host="localhost"):
        self.host, self.port, self.path = host, port, path
        self.uri = f"ipp://{host}:{port}{path}"
        self._id = 0

    def request(self, operation, operation_attrs=(), job_attrs=(), document=None, timeout=60):
        """Sends one request; `document` is bytes, or an iterable of bytes sent
        chunked. Returns the Response."""
        self._id += 1
        body = encode(operation, self._id, self.uri, operation_attrs, job_attrs)
        connection = http.client.HTTPConnection(self.host, self.port, timeout=timeout)
        try:
            headers = {"Content-Type": "application/ipp"}
            if document is None or isinstance(document, (bytes, bytearray)):
                connection.request("POST", self.path, body + (document or b""), headers)
            else:
                def chunks():
                    yield body
                    yield from document
                connection.request("POST", self.path, chunks(), headers, encode_chunked=True)
            reply = connection.getresponse()
            return Response(reply.read())
        finally:
            connection.close()

    def print_job(self, document, fmt, name="job", user="alice", job_attrs=(), operation_attrs=()):
        return self.request(PRINT_JOB, [("name", "requesting-user-name", user),
                                        ("name", "job-name", name),
                                        ("mimeMediaType", "document-format", fmt),
                                        *operation_attrs], job_attrs, document)

    def job(self, job_id, names=("job-state", "job-state-reasons", "job-state-message")):
        return self.request(GET_JOB_ATTRIBUTES, [("integer", "job-id", job_id),
                                                 ("keyword", "requested-attributes",
                                                  list(names))])

    def job_state(self, job_id):
        return JOB_STATES.get(self.job(job_id).first("job-state"), "unknown")

    def cancel(self, job_id, user="alice"):
        return self.request(CANCEL_JOB, [("integer", "job-id", job_id),
                                         ("name", "requesting-user-name", user)])

    def jobs(self, which="not-completed"):
        """(job id, state name) of the printer's jobs."""
        response = self.request(GET_JOBS, [("keyword", "which-jobs", which),
                                           ("keyword", "requested-attributes",
                                            ["job-id", "job-state"])])
        ids = response.attrs.get("job-id", [])
        states = response.attrs.get("job-state", [])
        return [(i, JOB_STATES.get(s, "unknown")) for i, s in zip(ids, states)]

    def attributes(self, names):
        return self.request(GET_PRINTER_ATTRIBUTES,
                            [("keyword", "requested-attributes", list(names))])
