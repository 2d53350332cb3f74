#!/usr/bin/env bash
# Builds the Debian package of the driver with CPack from the plain build tree
# (configured and built first when needed; a tree that is up to date is not
# rebuilt) and prints the package's path:
#
#   build/packages/printer-driver-talverin_<version>_<architecture>.deb
#
# Needs dpkg-dev (dpkg-shlibdeps) and file; scripts/setup.sh installs them.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >&2
rm -rf build/packages
(cd build && cpack -G DEB >cpack.log 2>&1) || { cat build/cpack.log; exit 1; }
ls build/packages/*.deb
