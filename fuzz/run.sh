#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build.
#
#   fuzz/run.sh SECONDS [TARGET...]   fuzzes each target (all by default) for
#                                     SECONDS, one after another
#   fuzz/run.sh --replay [TARGET...]  runs every input of each target's corpus
#                                     once (the regression cases included)
#
# The build is build-fuzz/ of the source tree, or $QV_FUZZ_BUILD. Fuzzing
# starts from a copy of fuzz/corpus/<target>/ in $QV_FUZZ_WORK/<target>/corpus
# (default <build>/fuzz-work), so new inputs never land in the source tree;
# crashes, leaks and timeouts are written to <work>/<target>/artifacts/. A
# summary line per target gives the seconds run, executions, edges covered
# ("cov") and features ("ft"). Exit status 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build=${QV_FUZZ_BUILD:-$source_dir/build-fuzz}
work_root=${QV_FUZZ_WORK:-$build/fuzz-work}
all_targets=(job-pass pjl-header value-codec key-config settings-plist interface-file ppd-panels
             dialog-script)

if [ $# -lt 1 ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
mode=$1
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all_targets[@]}"); fi

# Sanitizer settings for every run: reports end the run, libcups's own leaks on
# malformed PPDs are suppressed by name (see lsan.supp), nothing from syslog.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$source_dir/fuzz/lsan.supp:print_suppressions=0"

failed=0
for target in "${targets[@]}"; do
  program=$build/bin/fuzz-$target
  if [ ! -x "$program" ]; then
    echo "fuzz/run.sh: $program is not built (cmake --build $build --target fuzz-targets)" >&2
    exit 2
  fi
  dict=()
  if [ -f "fuzz/dict/$target.dict" ]; then dict=("-dict=fuzz/dict/$target.dict"); fi
  # The job pass reports empty jobs on standard error, as CUPS wants; keep
  # that out of the run's output (sanitizer reports still show).
  quiet=()
  if [ "$target" = job-pass ]; then quiet=(-close_fd_mask=2); fi

  if [ "$mode" = --replay ]; then
    log=$(mktemp)
    if "$program" "${quiet[@]}" -runs=0 "fuzz/corpus/$target" >"$log" 2>&1; then
      echo "fuzz-$target: $(ls "fuzz/corpus/$target" | wc -l) corpus inputs replayed"
    else
      echo "fuzz-$target: replay FAILED" >&2
      tail -n 60 "$log" >&2
      failed=1
    fi
    rm -f "$log"
    continue
  fi

  work=$work_root/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -n "fuzz/corpus/$target/"* "$work/corpus/" 2>/dev/null || true
  log=$work/fuzz.log
  start=$(date +%s)
  status=0
  "$program" "${dict[@]}" "${quiet[@]}" -max_total_time="$mode" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$log" 2>&1 ||
    status=$?
  seconds=$(($(date +%s) - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  echo "fuzz-$target: ${seconds}s, ${execs:-?} executions, cov ${cov:-?} edges, ft ${ft:-?}," \
       "corpus ${corpus:-?} inputs"
  if [ $status -ne 0 ]; then
    echo "fuzz-$target: FAILED (exit $status); log $log, artifacts in $work/artifacts" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 5 >&2 || true
    failed=1
  fi
done
exit $failed
