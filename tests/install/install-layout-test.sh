#!/usr/bin/env bash
# Installs the build into an empty DESTDIR with `cmake --install`, as a user or
# a package build does, and checks that every part lands where CUPS and the
# programs look for it, with the modes they need, and that nothing else does:
# no key configuration (only the sample, as documentation) and no test bundle.
#
#   install-layout-test.sh CMAKE BUILD DESTDIR BIN FILTER-DIR PPD-DIR PLUGINS MAN DOC BUILD-PLUGINS
set -euo pipefail
cmake=$1 build=$2 destdir=$3 bin=$4 filter_dir=$5 ppd_dir=$6 plugins=$7 man=$8 doc=$9
build_plugins=${10}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A file that must be there with this mode.
expect_file() {
  local path=$1 mode=$2
  if [ ! -f "$path" ]; then
    fail "${path#"$destdir"} is not installed"
  elif [ "$(stat -c %a "$path")" != "$mode" ]; then
    fail "${path#"$destdir"} has mode $(stat -c %a "$path"), not $mode"
  fi
}

# 1. A fresh installation.
rm -rf "$destdir"
if ! DESTDIR="$destdir" "$cmake" --install "$build" >"$build/test-install.log" 2>&1; then
  cat "$build/test-install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi

# 2. The programs, the filter in CUPS's filter folder, the PPD in its model folder.
expect_file "$bin/qvdialog" 755
expect_file "$bin/qvencode" 755
expect_file "$bin/qvprint" 755
expect_file "$filter_dir/QVFilter" 755
expect_file "$ppd_dir/TALVERIN-770.ppd" 644

# 3. Manual pages and documentation; the sample key configuration only there.
expect_file "$man/man8/QVFilter.8.gz" 644
expect_file "$man/man1/qvdialog.1.gz" 644
expect_file "$man/man1/qvprint.1.gz" 644
expect_file "$man/man1/qvencode.1.gz" 644
expect_file "$man/man8/talverin-printer-app.8.gz" 644
expect_file "$doc/README.Debian" 644
expect_file "$doc/copyright" 644

# 3a. The desktop's parts of qvprint and its own texts; the Printer
#     Application's run script.
share=$(dirname "$man") prefix=$(dirname "$bin")
expect_file "$share/applications/example.talverin.qvprint.desktop" 644
expect_file "$share/metainfo/example.talverin.qvprint.metainfo.xml" 644
expect_file "$share/icons/hicolor/scalable/apps/example.talverin.qvprint.svg" 644
for language in de ja; do
  expect_file "$share/locale/$language/LC_MESSAGES/qvprint.mo" 644
done
expect_file "$prefix/lib/talverin-printer-app/run-printer-app.sh" 755
expect_file "$doc/user-guide.md" 644
expect_file "$doc/examples/qv-cipher.sample.conf" 644
if [ -e "$destdir/etc" ]; then
  fail "the installation writes below /etc: $(find "$destdir/etc" -type f | sed "s|^$destdir||")"
fi
found=$(find "$destdir" -name 'qv-cipher*.conf' ! -path "$doc/examples/*" | sed "s|^$destdir||")
[ -z "$found" ] || fail "key configurations installed outside the examples: $found"

# 4. Every bundle the build makes, whole; no other bundle.
built=$(cd "$build_plugins" && ls -d -- *.plugin | sort)
installed=$(cd "$plugins" 2>/dev/null && ls -d -- *.plugin | sort || true)
[ "$built" = "$installed" ] || fail "installed bundles [$installed] are not the built ones [$built]"
for bundle in $built; do
  name=${bundle%.plugin}
  expect_file "$plugins/$bundle/Info.plist" 644
  expect_file "$plugins/$bundle/$name.so" 644  # modules are not programs
  expect_file "$plugins/$bundle/Resources/$name.ui" 644
  for catalog in "$build_plugins/$bundle"/Resources/locale/*/LC_MESSAGES/*.mo; do
    expect_file "$plugins/$bundle/${catalog#"$build_plugins/$bundle/"}" 644
  done
done

# 5. No program or module looks for libraries in the build tree.
while IFS= read -r -d '' file; do
  if readelf -d "$file" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)'; then
    fail "${file#"$destdir"} keeps a library search path"
  fi
done < <(find "$destdir" -type f \( -perm -u+x -o -name '*.so' \) -print0)

[ "$failures" -eq 0 ] && echo "ok: the installation holds every part where it belongs"
exit $((failures > 0))
