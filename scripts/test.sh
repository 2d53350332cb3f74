#!/usr/bin/env bash
# Builds the project twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds. Also checks
# that the sources are formatted. With CI=true a skipped test fails the run:
# CI has everything every test needs, so a skip there means a test went unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Runs the tests of one build folder; under CI=true, fails when any was skipped.
run_tests() {
  local log="$1/ctest-output.log"
  ctest --test-dir "$1" --output-on-failure -j "$jobs" | tee "$log"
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

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
run_tests build-sanitize
