#!/usr/bin/env bash
# Builds QVFilter and runs it, as CUPS would, on a sample job with sample
# secure-print settings, then shows the head of the printer data with escape
# and cipher bytes written as hexadecimal.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

# The secure-print ID "1234" as MFP text and a password already enciphered
# (72 sample cipher bytes, MFP-encoded, then written in hexadecimal).
secure_id=31323334
secure_key=$(for i in $(seq 0 71); do printf '3%x3%x' $(( (i * 37 + 5) % 256 / 16 )) $(( (i * 37 + 5) % 16 )); done)
options="WaitMode=secure talverin.printers.770.secureName=$secure_id"
options+=" talverin.printers.770.secureKey=$secure_key"
options+=" talverin.printers.770.loginName='Ada Lovelace'"

echo "QVFilter 42 ada 'Quarterly report' 1 '<secure-print options>' scripts/demo/sample-job.ps"
echo
PPD=ppd/TALVERIN-770.ppd build/bin/QVFilter 42 ada "Quarterly report" 1 "$options" \
  scripts/demo/sample-job.ps | python3 -c '
import sys
data = sys.stdin.buffer.read()
out = []
for line in data.split(b"\n")[:16]:
    out.append("".join(chr(b) if 0x20 <= b < 0x7f else "\\x%02x" % b for b in line))
print("\n".join(out))
'
