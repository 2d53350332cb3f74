#!/usr/bin/env bash
# Runs the installed programs from the test installation, as a user runs them
# after installing: qvdialog finds its plug-ins by itself (no --plugins, no
# QVDIALOG_PLUGINS), qvencode encodes, QVFilter frames a job and holds a job
# with a PIN (its hold key deciphered by HOLD-KEY-PLAINTEXT, tests/cups).
#
#   installed-programs-test.sh BIN QVFILTER PPD KEY-CONFIG JOB HOLD-KEY-PLAINTEXT
set -euo pipefail
bin=$1 filter=$2 ppd=$3 keys=$4 job=$5 hold_key_plaintext=$6
unset QVDIALOG_PLUGINS

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. qvdialog opens the installed panels and prints their choices.
if "$bin/qvdialog" --json --no-syslog --ppd "$ppd" \
     select staplePopUp TopLeft select mediaTypePopUp Plain print >"$work/state.json" 2>"$work/err"; then
  python3 - "$work/state.json" <<'PY' || fail "qvdialog's state: $(cat "$work/err")"
import json, sys
state = json.load(open(sys.argv[1]))
names = [panel["name"] for panel in state["panels"]]
assert "finishing" in names and "setup" in names, f"panels {names}"
assert state["jobOptions"]["Staple"] == "TopLeft", state["jobOptions"]
PY
else
  fail "qvdialog exited with $?: $(cat "$work/err")"
fi

# 2. qvencode.
out=$("$bin/qvencode" mfp 1234) || fail "qvencode failed"
[ "$out" = 31323334 ] || fail "qvencode mfp 1234 gave '$out'"

# 3. QVFilter frames a job in PJL (the job's lines between the opening and the
#    closing universal exit), and holds a job with a PIN under the user's ID
#    with the PIN in its hold key: the key bytes, deciphered with OpenSSL and
#    the key configuration, are the PIN's block.
PPD=$ppd "$filter" 7 ada "Report" 1 "" "$job" >"$work/plain.prn" 2>"$work/err" ||
  fail "QVFilter exited with $?: $(cat "$work/err")"
python3 - "$work/plain.prn" <<'PY' || fail "QVFilter's job is not framed in PJL"
import sys
data = open(sys.argv[1], "rb").read()
uel = b"\x1b%-12345X"
assert data.startswith(uel), f"the job does not open with a universal exit: {data[:40]!r}"
lines = data.split(b"\n")
job = [i for i, line in enumerate(lines) if line.lstrip(uel).startswith(b"@PJL JOB")]
eoj = [i for i, line in enumerate(lines) if line.lstrip(uel).startswith(b"@PJL EOJ")]
assert job, "no @PJL JOB line"
assert eoj and eoj[-1] > job[0], "no @PJL EOJ after the @PJL JOB line"
assert b"%!PS" in data[data.find(b"@PJL JOB"):], "no PostScript after the @PJL JOB line"
assert uel in data[data.rfind(b"@PJL EOJ"):], "no universal exit after the @PJL EOJ line"
PY
PPD=$ppd QV_CIPHER_CONFIG=$keys "$filter" 8 ada "Report" 1 "job-password=4711" "$job" \
  >"$work/pin.prn" 2>"$work/err" || fail "QVFilter with a PIN exited with $?: $(cat "$work/err")"
grep -qa '^@PJL SET HOLDTYPE = PRIVATE' "$work/pin.prn" || fail "the job with a PIN is not held"
grep -qa '^@PJL SET QVJOBID = "ada"' "$work/pin.prn" || fail "the job with a PIN has not the ID ada"
python3 - "$work/pin.prn" "$hold_key_plaintext" "$keys" <<'PY' || fail "the hold key does not carry the PIN"
import subprocess, sys
data = open(sys.argv[1], "rb").read()
marker = b'@PJL SET HOLDKEY = "'
at = data.find(marker)
assert at >= 0, "no HOLDKEY line"
start = at + len(marker)
cipher = data[start:start + 72]
assert data[start + 72:start + 74] == b'"\n', "the hold key is not 72 bytes between quotes"
plain = subprocess.run(sys.argv[2:4], input=cipher, capture_output=True, check=True).stdout
block = b"4711" + b"+" * 60 + b"\x08" * 8
assert plain == block, f"the hold key deciphers to {plain!r}, not the PIN's block"
assert b"4711" not in data, "the PIN reached the output in the clear"
PY

[ "$failures" -eq 0 ] && echo "ok: the installed programs run"
exit $((failures > 0))
