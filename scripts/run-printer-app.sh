#!/usr/bin/env bash
# Runs the TALVERIN Printer Application in the foreground, as the user who
# runs this script, with one printer, "talverin" (770 driver):
#
#   scripts/run-printer-app.sh PORT DEVICE_URI STATE_DIR [-o name=value ...]
#
# What it does:
# - listens on loopback only (localhost:PORT), without TLS;
# - keeps all of its state (printers, defaults, spool, log, local socket) in
#   STATE_DIR;
# - the web interface's administrative pages ask for a login, checked by PAM
#   (service talverin-printer-app): the account that runs this script, or any
#   member of its primary group when run as root;
# - a file: DEVICE_URI names a folder (or a file in one) that the
#   application may write to; file: devices elsewhere are refused;
# - SIGTERM or Ctrl-C stops it within a few seconds.
#
# Further arguments are server options (talverin-printer-app server --help,
# and printer-app/system-setup.h); a later one replaces an earlier one, e.g.
# `-o auth-service=none` for no login.
#
# Variables read:
#   TALVERIN_PRINTER_APP  the program (default: the build's, else the installed one)
#   TALVERIN_PPD          the PPD (default: the source tree's for the build's
#                         program, the installed one otherwise)
#   TALVERIN_LOG_LEVEL    fatal, error, warn, info (default) or debug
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
# A program of this checkout describes the printers with this checkout's PPD.
case "$app" in
  "$here"/*) export TALVERIN_PPD=${TALVERIN_PPD:-$here/ppd/TALVERIN-770.ppd} ;;
esac

# The folder a file: device writes to, allowed for it alone.
file_options=()
case "$device_uri" in
  file:*)
    path=${device_uri#file://}
    path=${path#file:}
    path=${path%%\?*}
    [ -d "$path" ] || path=$(dirname "$path")
    file_options=(-o file-device-folder="$path")
    ;;
esac

mkdir -p "$state_dir"
export TALVERIN_STATE_DIR
TALVERIN_STATE_DIR=$(cd "$state_dir" && pwd)
exec "$app" server \
  -o server-port="$port" -o listen-hostname=localhost -o server-options=no-tls \
  -o admin-group="$(id -gn)" "${file_options[@]}" \
  -o printer-name=talverin -o device-uri="$device_uri" \
  -o log-file="$TALVERIN_STATE_DIR/talverin-printer-app.log" -o log-level="${TALVERIN_LOG_LEVEL:-info}" "$@"
