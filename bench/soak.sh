#!/usr/bin/env bash
# Prints many jobs of mixed options at once through a private CUPS scheduler
# and checks every one (see soak.py); prints the wall time, jobs per second and
# QVFilter's peak memory. Needs root (cupsd runs filters as lp).
#
#   bench/soak.sh [--jobs N] [--queues Q] [QVFilter]
#
# N defaults to 500, QVFilter to build/bin/QVFilter.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
args=()
filter=$here/../build/bin/QVFilter
while [ $# -gt 0 ]; do
  case $1 in
    --jobs | --queues) args+=("$1" "$2"); shift 2 ;;
    *) filter=$1; shift ;;
  esac
done
exec python3 "$here/soak.py" --filter "$filter" --ppd "$here/../ppd/TALVERIN-770.ppd" "${args[@]}"
