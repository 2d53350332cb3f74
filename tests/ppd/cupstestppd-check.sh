#!/usr/bin/env bash
# Runs cupstestppd on a PPD with the built QVFilter standing in the filter
# folder, so the *cupsFilter and *cupsFilter2 programs are checked for real:
# CUPS_SERVERBIN points cupstestppd at a temporary server folder whose
# filter/QVFilter is a copy of the built program with the mode CUPS demands.
# Fails on any FAIL line. cupstestppd also demands that filters be owned by
# root; when not run as root the copy cannot be, and only that complaint is
# let through (with a note).
#
#   cupstestppd-check.sh QVFilter file.ppd
set -euo pipefail

filter=$1
ppd=$2
cupstestppd=$(command -v cupstestppd || true)
if [ -z "$cupstestppd" ]; then
  echo "SKIP: cupstestppd is not installed (package cups-client; scripts/setup.sh installs it)"
  exit 77
fi

server_bin=$(mktemp -d)
trap 'rm -rf "$server_bin"' EXIT
mkdir "$server_bin/filter"
install -m 0755 "$filter" "$server_bin/filter/QVFilter"

status=0
report=$(CUPS_SERVERBIN="$server_bin" "$cupstestppd" -v "$ppd" 2>&1) || status=$?
failures=$(printf '%s\n' "$report" | grep -F -- '**FAIL**' || true)
if [ "$(id -u)" -ne 0 ]; then
  ignored=$(printf '%s\n' "$failures" | grep -F 'Bad permissions on cupsFilter' || true)
  if [ -n "$ignored" ]; then
    echo "note: not root, so the filter copy is not owned by root; ignoring:"
    printf '%s\n' "$ignored"
  fi
  failures=$(printf '%s\n' "$failures" | grep -v -F 'Bad permissions on cupsFilter' || true)
  [ -z "$failures" ] && status=0
fi

printf '%s\n' "$report" | grep -v -F 'PASS' || true
if [ -n "$failures" ] || [ "$status" -ne 0 ]; then
  echo "cupstestppd reports failures for $ppd (exit status $status)"
  exit 1
fi
echo "cupstestppd: $ppd passes"
