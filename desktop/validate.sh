#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the icon as desktop tools read
# them: desktop-file-validate and `appstreamcli validate` (offline) accept the
# files, the metadata launches the entry, and the entry offers the document
# types qvprint prints and names an icon that exists.
#
#   validate.sh DESKTOP-FOLDER
set -euo pipefail
dir=$1
id=example.talverin.qvprint
for tool in desktop-file-validate appstreamcli xmllint; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/setup.sh installs it)"
    exit 77
  fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$(desktop-file-validate "$dir/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
if echo "$out" | grep -q 'error:'; then fail "desktop-file-validate: $out"; fi
out=$(appstreamcli validate --no-net --pedantic "$dir/$id.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"

launchable=$(xmllint --xpath 'string(//launchable[@type="desktop-id"])' "$dir/$id.metainfo.xml")
[ "$launchable" = "$id.desktop" ] || fail "the metadata launches '$launchable'"
types=$(sed -n 's/^MimeType=//p' "$dir/$id.desktop")
for type in application/pdf application/postscript image/jpeg image/png; do
  case ";$types" in *";$type;"*) ;; *) fail "the entry does not open $type" ;; esac
done
grep -qx 'Exec=qvprint %f' "$dir/$id.desktop" || fail "the entry does not pass the document to qvprint"
icon=$(sed -n 's/^Icon=//p' "$dir/$id.desktop")
xmllint --noout "$dir/$icon.svg" 2>/dev/null || fail "the icon $icon.svg is missing or not SVG"
for lang in de ja; do
  grep -q "^Name\[$lang\]=" "$dir/$id.desktop" || fail "the entry has no $lang name"
done

[ "$failures" -eq 0 ] && echo "ok: the desktop entry, metadata and icon validate"
exit $((failures > 0))
