#!/usr/bin/env bash
# Builds the project twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds. Also checks
# that the sources are formatted, and builds the fuzz targets with clang,
# replays their corpora and fuzzes each for a few seconds
# (QV_FUZZ_SECONDS, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

./scripts/format.sh --check

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs" --target fuzz-targets
fuzz/run.sh --replay
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
QV_FUZZ_WORK=$fuzz_work fuzz/run.sh "${QV_FUZZ_SECONDS:-5}"
