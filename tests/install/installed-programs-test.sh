#!/usr/bin/env bash
# Runs the installed programs from the test installation, as a user runs them
# after installing: qvdialog finds its plug-ins by itself (no --plugins, no
# QVDIALOG_PLUGINS), qvencode encodes, QVFilter frames a job and holds a job
# with a PIN.
#
#   installed-programs-test.sh BIN QVFILTER PPD KEY-CONFIG JOB
set -euo pipefail
bin=$1 filter=$2 ppd=$3 keys=$4 job=$5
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

# 3. QVFilter frames a job, and holds a job with a PIN under the user's ID.
PPD=$ppd "$filter" 7 ada "Report" 1 "" "$job" >"$work/plain.prn" 2>"$work/err" ||
  fail "QVFilter exited with $?: $(cat "$work/err")"
head -c 17 "$work/plain.prn" | grep -q '@PJL JOB' || fail "QVFilter wrote no PJL job"
PPD=$ppd QV_CIPHER_CONFIG=$keys "$filter" 8 ada "Report" 1 "job-password=4711" "$job" \
  >"$work/pin.prn" 2>"$work/err" || fail "QVFilter with a PIN exited with $?: $(cat "$work/err")"
grep -qa '^@PJL SET HOLDTYPE = PRIVATE' "$work/pin.prn" || fail "the job with a PIN is not held"
grep -qa '^@PJL SET QVJOBID = "ada"' "$work/pin.prn" || fail "the job with a PIN has not the ID ada"

[ "$failures" -eq 0 ] && echo "ok: the installed programs run"
exit $((failures > 0))
