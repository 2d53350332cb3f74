#!/usr/bin/env bash
# Builds the project twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds. Also checks
# that the sources are formatted, and builds the Debian packages and checks
# them (lintian, installing, running and removing them). With CI=true a
# skipped test fails the run: CI has everything every test needs, so a skip
# there means a test went unseen. Last, builds the fuzz targets with clang,
# replays their corpora and fuzzes each for a few seconds (QV_FUZZ_SECONDS,
# default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Runs the tests of one build folder; under CI=true, fails when any was skipped.
# When a test fails, its output is repeated after the summary (the end of a
# long log is often all that is kept of a CI run).
run_tests() {
  local log="$1/ctest-output.log"
  if ! ctest --test-dir "$1" --output-on-failure -j "$jobs" | tee "$log"; then
    scripts/failed-test-output.py "$log" >&2
    exit 8
  fi
  local skipped
  skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  if [ "${CI:-}" = true ] && [ -n "$skipped" ]; then
    echo "error: tests were skipped in $1, which CI does not allow:" >&2
    echo "$skipped" >&2
    exit 1
  fi
}

./scripts/format.sh --check

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
run_tests build

# The Debian packages, built in a folder of their own (prefix /usr, no tests),
# and checked.
mapfile -t debs < <(./scripts/package.sh)
tests/package/package-check.sh --client build/bin/ipp-job-client "${debs[@]}"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
run_tests build-sanitize

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs" --target fuzz-targets
fuzz/run.sh --replay
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
QV_FUZZ_WORK=$fuzz_work fuzz/run.sh "${QV_FUZZ_SECONDS:-5}"
