#!/usr/bin/env bash
# Builds the Debian packages of the driver with CPack and prints their paths:
#
#   build-package/packages/printer-driver-talverin_<version>_<architecture>.deb
#   build-package/packages/talverin-print-dialog_<version>_<architecture>.deb
#   build-package/packages/talverin-printer-app_<version>_<architecture>.deb
#
# The build folder (build-package, or the one given) is configured for the
# package alone: install prefix /usr, no tests and no benchmarks, so only what
# the packages hold is built. A folder that is up to date is not rebuilt.
#
#   scripts/package.sh [BUILD-FOLDER]
#
# Needs dpkg-dev (dpkg-shlibdeps) and file; scripts/setup.sh installs them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
# With ccache, the package build reuses what the plain build compiled (the
# packages' programs are stripped, so the build folder's name in their debug
# information does not matter).
if command -v ccache >/dev/null; then
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
ls "$build"/packages/*.deb
