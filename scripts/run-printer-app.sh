#!/usr/bin/env bash
# Runs the TALVERIN Printer Application in the foreground with one printer,
# "talverin" (770 driver), on a loopback port:
#
#   scripts/run-printer-app.sh PORT DEVICE_URI STATE_DIR [-o name=value ...]
#
# All of its state (printers, defaults, spool, log, local socket) lives in
# STATE_DIR. Further arguments are server options (talverin-printer-app
# server --help lists them). SIGTERM or Ctrl-C stops it cleanly. The program is
# $TALVERIN_PRINTER_APP, else the build's, else the installed one.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 PORT DEVICE_URI STATE_DIR [-o name=value ...]" >&2
  exit 2
fi
port=$1
device_uri=$2
state_dir=$3
shift 3

here=$(cd "$(dirname "$0")/.." && pwd)
app=${TALVERIN_PRINTER_APP:-}
if [ -z "$app" ]; then
  if [ -x "$here/build/bin/talverin-printer-app" ]; then
    app="$here/build/bin/talverin-printer-app"
  else
    app=$(command -v talverin-printer-app || true)
  fi
fi
if [ -z "$app" ]; then
  echo "$0: talverin-printer-app not found; build it with cmake first" >&2
  exit 1
fi

mkdir -p "$state_dir"
export TALVERIN_STATE_DIR
TALVERIN_STATE_DIR=$(cd "$state_dir" && pwd)
exec "$app" server \
  -o server-port="$port" -o listen-hostname=localhost -o server-options=no-tls \
  -o printer-name=talverin -o device-uri="$device_uri" \
  -o log-file="$TALVERIN_STATE_DIR/talverin-printer-app.log" -o log-level="${TALVERIN_LOG_LEVEL:-info}" "$@"
