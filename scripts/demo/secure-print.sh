#!/usr/bin/env bash
# The demo's job, run by scripts/demo.sh under a private scheduler
# (scripts/private_cupsd.py sets CUPS_SERVER, CUPS_SERVERROOT and
# QV_DEVICE_FOLDER): a queue for the sample PPD printing into a file, qvdialog
# on that queue, and the head of what the device received.
set -euo pipefail
cd "$(dirname "$0")/../.."

# 1. The queue: the sample PPD, a file: device in the scheduler's folder.
device="$QV_DEVICE_FOLDER/talverin.prn"
if ! out=$(lpadmin -p talverin -E -v "file:$device" -P ppd/TALVERIN-770.ppd 2>&1); then
  echo "$out" >&2
  exit 1
fi
echo "Queue talverin on the private scheduler ($CUPS_SERVER):"
build/bin/qvdialog --list-printers | sed 's/^/  /'
echo

# 2. The dialog: secure print, the ID and a fresh password typed from standard
# input, stapling and a paper type; the job is submitted and awaited.
password=$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
echo "qvdialog --printer talverin --file scripts/demo/sample-job.ps --wait --script scripts/demo/secure-print.steps"
echo "  standard input: the ID 1234 and a fresh 12-character password (not shown)"
printf '%s\n%s\n' 1234 "$password" |
  QV_CIPHER_CONFIG=resources/qv-cipher.sample.conf build/bin/qvdialog --no-syslog \
    --printer talverin --file scripts/demo/sample-job.ps --title "Quarterly report" --wait \
    --script scripts/demo/secure-print.steps | sed 's/^/  /'
echo

# 3. What the printer received: the PJL header (the 72 key bytes as
# hexadecimal) and the finishing and paper choices in the PostScript setup.
echo "The head of the device data ($(wc -c <"$device") bytes):"
python3 - "$device" <<'PYTHON'
import re, sys
data = open(sys.argv[1], "rb").read()
def shown(line):
    key = re.match(rb'(@PJL SET HOLDKEY = ")(.{72})("\s*)$', line, re.S)
    if key:
        return shown(key.group(1)) + key.group(2).hex() + '"  (72 key bytes as hexadecimal)'
    return "".join(chr(b) if 0x20 <= b < 0x7F else "\\x%02x" % b for b in line)
header, _, rest = data.partition(b"@PJL ENTER LANGUAGE = POSTSCRIPT\n")
for line in header.split(b"\n"):
    if line:
        print("  " + shown(line))
print("  @PJL ENTER LANGUAGE = POSTSCRIPT")
print("  ...")
for feature in re.findall(rb"%%BeginFeature: \*(?:Staple|MediaType|WaitMode) .*\n.*\n", rest):
    print("  " + "\n  ".join(shown(l) for l in feature.rstrip(b"\n").split(b"\n")))
PYTHON
