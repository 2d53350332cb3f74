#!/usr/bin/env bash
# Installs every Debian package the build, the Debian package, the tests, the
# benchmarks and the demo need. Fast when everything is already there: apt runs
# only for missing packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcups2-dev cups cups-daemon cups-client cups-filters cups-core-drivers cups-ppdc
  libicu-dev libplist-dev libssl-dev libxml2-dev nlohmann-json3-dev gettext
  libpappl-dev libavahi-client-dev libjpeg-dev libpng-dev zlib1g-dev cups-ipp-utils poppler-utils chromium
  libgtk-4-dev adwaita-icon-theme fonts-dejavu-core xvfb xauth
  python3 python3-gi gir1.2-gtk-4.0 xxd time openssl strace ghostscript
  dpkg-dev file lintian desktop-file-utils appstream fonts-ipafont-gothic
  clang libclang-rt-14-dev llvm-14 valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
