#!/usr/bin/env bash
# Checks the Debian package as a machine that installs it sees it:
#
# 1. lintian: errors fail, warnings are listed;
# 2. installed into an empty root with dpkg (as root), twice, removed and
#    installed again: dpkg reports it installed, every part is in place and
#    the removal leaves no file behind;
# 3. with a scheduler test program given, the scheduler test of jobs with a PIN
#    runs against the installed package: queues added with
#    `lpadmin -m talverin/TALVERIN-770.ppd`, the package's QVFilter printing.
#
#   package-check.sh PACKAGE.deb [IPP-JOB-CLIENT]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$1 client=${2:-}
name=$(dpkg-deb -f "$deb" Package)

# 1. lintian.
echo "== lintian $(basename "$deb")"
if ! lintian --fail-on error --display-level '>=warning' "$deb"; then
  echo "FAIL: lintian reports errors"
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package into an empty root needs root"
  exit 0
fi

# 2. Install, install again, remove, install again into an empty root. The
#    root has no packages, so the dependencies cannot be met there.
root=$(mktemp -d /tmp/qv-package-root-XXXXXX)
log=$(mktemp /tmp/qv-package-dpkg-XXXXXX.log)
trap 'rm -rf "$root" "$log"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# dpkg's complaints about the missing dependencies are expected; shown on failure only.
dpkg_root() {
  dpkg --root="$root" --force-depends --force-script-chrootless "$@" >"$log" 2>&1 ||
    { cat "$log"; return 1; }
}
installed() { dpkg --root="$root" -s "$name" 2>/dev/null | grep -qx 'Status: install ok installed'; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_parts() {
  for part in usr/lib/cups/filter/QVFilter usr/share/cups/model/talverin/TALVERIN-770.ppd \
              usr/bin/qvdialog usr/bin/qvencode usr/share/man/man8/QVFilter.8.gz \
              "usr/share/doc/$name/copyright" "usr/share/doc/$name/examples/qv-cipher.sample.conf"; do
    [ -f "$root/$part" ] || fail "$1: /$part is missing"
  done
  ls "$root"/usr/lib/talverin/plugins/*.plugin/*.so >/dev/null 2>&1 || fail "$1: no plug-in bundle"
  [ ! -e "$root/etc/talverin" ] || fail "$1: the package installs /etc/talverin"
}

dpkg_root -i "$deb" && installed || fail "the first installation failed"
expect_parts "installed"
dpkg_root -i "$deb" && installed || fail "installing again failed"
expect_parts "installed again"
dpkg_root -r "$name"
left=$(find "$root" -path "$root/var" -prune -o -type f -print)
[ -z "$left" ] || fail "the removal left files behind: $left"
dpkg_root -i "$deb" && installed || fail "installing after the removal failed"
expect_parts "installed after the removal"
[ "$failures" -eq 0 ] && echo "ok: $name installs, installs again, is removed and installs again"

# 3. Jobs with a PIN through the installed package.
if [ -n "$client" ] && [ "$failures" -eq 0 ]; then
  python3 tests/cups/cups-pin-test.py --filter "$root/usr/lib/cups/filter/QVFilter" \
    --model-dir "$root/usr/share/cups/model/talverin" --client "$client" \
    --keys resources/qv-cipher.sample.conf --fixtures tests/fixtures/cups ||
    fail "jobs with a PIN through the installed package"
fi
exit $((failures > 0))
