#!/usr/bin/env bash
# Builds the project twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds. Also checks
# that the sources are formatted, and builds the Debian package from the plain
# build and checks it (lintian, installing and removing it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

./scripts/format.sh --check

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The Debian package, made from the plain build tree without building again.
deb=$(./scripts/package.sh | tail -n 1)
tests/package/package-check.sh "$deb" build/bin/ipp-job-client

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
