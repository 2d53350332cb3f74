#!/usr/bin/env bash
# Checks the Debian packages as a machine that installs them sees them:
#
# 1. lintian: errors fail, warnings are listed; the driver package depends on
#    no desktop toolkit;
# 2. installed into an empty root with dpkg (as root): the driver alone, its
#    files in place and its group talverin-keys made with lp in it; again; the
#    dialog and the Printer Application beside it, the service user made and
#    the unit enabled; every package removed without a file left behind, then
#    purged: no group, user, unit link or state left; installed once more;
# 3. the packaged Printer Application started from the root, with the source
#    and build trees out of reach, prints a job to a socket device and stops;
# 4. with a scheduler test program given, the scheduler test of jobs with a PIN
#    runs against the installed driver: queues added with
#    `lpadmin -m talverin/TALVERIN-770.ppd`, the package's QVFilter printing.
#
#   package-check.sh [--client IPP-JOB-CLIENT] PACKAGE.deb ...
#
# Exit status 77 (skip) when not run as root or a tool is missing; under
# CI=true that is a failure, since CI can run everything.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_tree=$(pwd)
client=
if [ "${1:-}" = --client ]; then
  client=$2
  shift 2
fi

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: cannot run under CI: $*"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

declare -A deb
for file in "$@"; do
  deb[$(dpkg-deb -f "$file" Package)]=$file
done
driver=printer-driver-talverin dialog=talverin-print-dialog app=talverin-printer-app
for name in $driver $dialog $app; do
  [ -n "${deb[$name]:-}" ] || { echo "FAIL: no $name package among: $*"; exit 1; }
done
for tool in lintian unshare ipptool; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh installs it)"
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 1. lintian, and no desktop toolkit on a print server.
for name in $driver $dialog $app; do
  echo "== lintian $(basename "${deb[$name]}")"
  lintian --fail-on error --display-level '>=warning' "${deb[$name]}" ||
    fail "lintian reports errors in $name"
done
depends=$(dpkg-deb -f "${deb[$driver]}" Depends Pre-Depends Recommends)
if echo "$depends" | grep -Eiq 'gtk|gdk|libX|wayland|cairo|pango'; then
  fail "the driver package pulls in a desktop toolkit: $depends"
fi
dpkg-deb -f "${deb[$dialog]}" Depends | grep -q "$driver (= " ||
  fail "the dialog package does not depend on the same driver version"

[ "$(id -u)" -eq 0 ] || skip "installing the packages into an empty root needs root"

# 2. An empty root with the accounts every Debian system has. Maintainer
#    scripts run outside it with DPKG_ROOT pointing at it; the machine's own
#    accounts must stay untouched.
work=$(mktemp -d /tmp/qv-package-XXXXXX)
root=$work/root log=$work/dpkg.log
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
touch "$root/var/lib/dpkg/status"
printf 'root:x:0:0:root:/root:/bin/bash\nlp:x:7:7:lp:/var/spool/lpd:/usr/sbin/nologin\n' \
  >"$root/etc/passwd"
printf 'root:x:0:\nlp:x:7:\n' >"$root/etc/group"
printf 'root:*:19000:0:99999:7:::\nlp:*:19000:0:99999:7:::\n' >"$root/etc/shadow"
printf 'root:*::\nlp:*::\n' >"$root/etc/gshadow"
chmod 640 "$root/etc/shadow" "$root/etc/gshadow"
host_accounts=$(md5sum /etc/passwd /etc/group)

# dpkg's complaints about the missing dependencies are expected; shown on failure only.
dpkg_root() {
  dpkg --root="$root" --force-depends --force-script-chrootless "$@" >"$log" 2>&1 ||
    { cat "$log"; return 1; }
}
status() { dpkg --root="$root" -s "$1" 2>/dev/null | sed -n 's/^Status: //p'; }
installed() { [ "$(status "$1")" = "install ok installed" ]; }
member() {  # member GROUP USER
  grep -Eq "^$1:[^:]*:[^:]*:(.*,)?$2(,|\$)" "$root/etc/group"
}
expect_files() {
  local when=$1
  shift
  for part in "$@"; do
    [ -f "$root/$part" ] || fail "$when: /$part is missing"
  done
}
driver_files=(usr/lib/cups/filter/QVFilter usr/share/cups/model/talverin/TALVERIN-770.ppd
              usr/bin/qvencode usr/lib/printer-driver-talverin/revive-queues
              usr/share/man/man8/QVFilter.8.gz usr/share/man/man1/qvencode.1.gz
              "usr/share/doc/$driver/copyright" "usr/share/doc/$driver/changelog.gz"
              "usr/share/doc/$driver/examples/qv-cipher.sample.conf")
dialog_files=(usr/bin/qvdialog usr/bin/qvprint usr/share/man/man1/qvprint.1.gz
              usr/share/applications/example.talverin.qvprint.desktop
              usr/share/metainfo/example.talverin.qvprint.metainfo.xml
              usr/share/icons/hicolor/scalable/apps/example.talverin.qvprint.svg
              "usr/share/doc/$dialog/copyright")
app_files=(usr/bin/talverin-printer-app usr/lib/talverin-printer-app/run-printer-app.sh
           usr/share/man/man8/talverin-printer-app.8.gz "usr/share/doc/$app/copyright")
unit_link=etc/systemd/system/multi-user.target.wants/talverin-printer-app.service
check_driver() {
  expect_files "$1" "${driver_files[@]}"
  [ ! -e "$root/usr/bin/qvprint" ] || fail "$1: the driver package carries qvprint"
  [ ! -e "$root/etc/talverin" ] || fail "$1: the package installs /etc/talverin"
  member talverin-keys lp || fail "$1: lp is not in the group talverin-keys"
}

dpkg_root -i "${deb[$driver]}" && installed $driver || fail "installing the driver alone failed"
check_driver "the driver alone"
dpkg_root -i "${deb[$driver]}" && installed $driver || fail "installing the driver again failed"
check_driver "the driver again"

dpkg_root -i "${deb[$dialog]}" "${deb[$app]}" && installed $dialog && installed $app ||
  fail "installing the dialog and the Printer Application failed"
expect_files "the dialog" "${dialog_files[@]}"
ls "$root"/usr/lib/talverin/plugins/*.plugin/*.so >/dev/null 2>&1 || fail "no plug-in bundle"
ls "$root"/usr/lib/talverin/plugins/SecurityPane.plugin/Resources/locale/ja/LC_MESSAGES/*.mo \
  >/dev/null 2>&1 || fail "the security panel has no Japanese strings"
expect_files "the Printer Application" "${app_files[@]}"
grep -q '^talverin-printer-app:' "$root/etc/passwd" || fail "no service user talverin-printer-app"
for group in lp talverin-keys; do
  member $group talverin-printer-app || fail "the service user is not in the group $group"
done
[ -L "$root/$unit_link" ] || fail "the unit is not enabled"

# 3. The packaged Printer Application, the package alone being enough: the
#    root laid over /usr and the source tree hidden, in a mount namespace.
cp tests/package/packaged-printer-app.py scripts/demo/sample-job.ps "$work/"
mkdir -p "$work/run"
if ! unshare --mount --propagation private sh -c '
    mount -t overlay overlay -o lowerdir="$1/usr:/usr" /usr &&
    mount -t tmpfs none "$2" &&
    exec python3 "$3/packaged-printer-app.py" /usr/lib/talverin-printer-app/run-printer-app.sh \
      "$3/sample-job.ps" "$3/run"' sh "$root" "$source_tree" "$work"; then
  fail "the packaged Printer Application did not print a job"
fi

# Removal masks the unit (its enablement is kept until the purge, as
# debhelper's scripts do) and leaves no other file; purge takes the rest of
# what the packages made.
dpkg_root -r $app $dialog $driver
[ "$(readlink "$root/etc/systemd/system/talverin-printer-app.service")" = /dev/null ] ||
  fail "the removal did not mask the unit"
left=$(find "$root" \( -path "$root/var/lib/dpkg" -o -path "$root/etc/passwd*" -o \
  -path "$root/etc/group*" -o -path "$root/etc/shadow*" -o -path "$root/etc/gshadow*" \
  -o -path "$root/var/lib/systemd" -o -path "$root/etc/systemd" \) -prune -o \
  \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "the removal left files behind: $left"
dpkg_root -P $app $dialog $driver
for name in $app $dialog $driver; do
  [ -z "$(status $name)" ] || [ "$(status $name)" = "unknown ok not-installed" ] ||
    fail "$name is not purged: $(status $name)"
done
grep -q '^talverin-keys:' "$root/etc/group" && fail "the purge left the group talverin-keys"
grep -q '^talverin-printer-app:' "$root/etc/passwd" && fail "the purge left the service user"
left=$(find "$root/etc/systemd" "$root/var/lib/systemd" "$root/var/lib/talverin-printer-app" \
  \( -type f -o -type l \) -print 2>/dev/null || true)
[ -z "$left" ] || fail "the purge left the unit's state behind: $left"
[ "$(md5sum /etc/passwd /etc/group)" = "$host_accounts" ] ||
  fail "the maintainer scripts changed this machine's accounts"

dpkg_root -i "${deb[$driver]}" && installed $driver || fail "installing after the purge failed"
check_driver "installed after the purge"
[ "$failures" -eq 0 ] && echo "ok: the packages install, install again, run, are removed and purged"

# 4. Jobs with a PIN through the installed driver.
if [ -n "$client" ] && [ "$failures" -eq 0 ]; then
  python3 tests/cups/cups-pin-test.py --filter "$root/usr/lib/cups/filter/QVFilter" \
    --model-dir "$root/usr/share/cups/model/talverin" --client "$client" \
    --keys resources/qv-cipher.sample.conf --fixtures tests/fixtures/cups ||
    fail "jobs with a PIN through the installed package"
fi
exit $((failures > 0))
