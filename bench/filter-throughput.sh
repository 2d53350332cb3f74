#!/usr/bin/env bash
# Streams a large two-up PostScript job with page borders through QVFilter in a
# pipe, side by side with a pipe through cat and with CUPS's pstops on the same
# input, and prints MiB/s for each, the ratios and QVFilter's peak memory for
# two job sizes.
#
#   bench/filter-throughput.sh [QVFilter] [SIZE_MIB]
#
# QVFilter defaults to build/bin/QVFilter, the job size to 256 MiB (at least
# 200 MiB is meant). QV_BENCH_RUNS sets how many times each pipe runs (best
# time counts, default 3). Targets: QVFilter's pipe taking at most 1.25 times
# as long as cat's and QVFilter at least five times as fast as pstops; its
# peak memory the same for a job an eighth of the size.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
filter=$(realpath -m "${1:-$here/../build/bin/QVFilter}")
size_mib=${2:-256}
runs=${QV_BENCH_RUNS:-3}
ppd=$here/../ppd/TALVERIN-770.ppd
pstops=/usr/lib/cups/filter/pstops
gnu_time=/usr/bin/time
options='com.apple.print.PrintSettings.PMBorder..b.=true'

for program in "$filter" "$pstops" "$gnu_time"; do
  if [ ! -x "$program" ]; then
    echo "missing $program (build the project; scripts/setup.sh installs cups-core-drivers and time)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PPD=$ppd

echo "Making the jobs (${size_mib} MiB and $((size_mib / 8)) MiB) ..."
python3 "$here/make-nup-job.py" "$work/large.ps" "$size_mib"
python3 "$here/make-nup-job.py" "$work/small.ps" "$((size_mib / 8))"
bytes=$(stat -c %s "$work/large.ps")
pages=$(tail -c 200 "$work/large.ps" | sed -n 's/^%%Pages: //p')

# The filter must really be rewriting: one border line per page, each moved
# inward and ended with CR LF.
rewritten=$("$filter" 1 bench job 1 "$options" <"$work/large.ps" | grep -a -c $'ESPrs\r$' || true)
if [ "$rewritten" != "$pages" ]; then
  echo "QVFilter rewrote $rewritten border lines, the job has $pages pages" >&2
  exit 1
fi

# measure JOB COMMAND...: runs `cat JOB | COMMAND | cat` $runs times; sets
# best (seconds of the fastest run) and rss (COMMAND's peak RSS in KiB).
measure() {
  local job=$1
  shift
  best=""
  rss=0
  local i start end seconds peak
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    cat "$job" | "$gnu_time" -f %M -o "$work/rss" "$@" 2>/dev/null | cat >/dev/null
    end=$EPOCHREALTIME
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    peak=$(tail -n 1 "$work/rss")
    if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
      best=$seconds
    fi
    if [ "$peak" -gt "$rss" ]; then rss=$peak; fi
  done
}

rate() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.1f", b / 1048576 / s }'; }

cat "$work/large.ps" >/dev/null # into the page cache for every contender alike

measure "$work/large.ps" cat
cat_s=$best cat_rss=$rss
measure "$work/large.ps" "$filter" 1 bench job 1 "$options"
qv_s=$best qv_rss=$rss
measure "$work/large.ps" "$pstops" 1 bench job 1 "$options"
ps_s=$best ps_rss=$rss
measure "$work/small.ps" "$filter" 1 bench job 1 "$options"
qv_small_rss=$rss

echo
printf 'Job: %.1f MiB, %d pages two-up with borders; best of %d runs each\n' \
  "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')" "$pages" "$runs"
printf '%-28s %9s %10s %14s\n' "pipe" "seconds" "MiB/s" "peak RSS KiB"
printf '%-28s %9s %10s %14s\n' "cat | cat | cat" "$cat_s" "$(rate "$cat_s")" "$cat_rss"
printf '%-28s %9s %10s %14s\n' "cat | QVFilter | cat" "$qv_s" "$(rate "$qv_s")" "$qv_rss"
printf '%-28s %9s %10s %14s\n' "cat | pstops | cat" "$ps_s" "$(rate "$ps_s")" "$ps_rss"
echo

verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }
vs_cat=$(awk -v q="$qv_s" -v c="$cat_s" 'BEGIN { printf "%.2f", q / c }')
vs_pstops=$(awk -v q="$qv_s" -v p="$ps_s" 'BEGIN { printf "%.1f", p / q }')
printf 'QVFilter time / cat time:      %s   (target <= 1.25: %s)\n' "$vs_cat" "$(verdict "$vs_cat <= 1.25")"
printf 'QVFilter speed / pstops speed: %sx  (target >= 5: %s)\n' "$vs_pstops" "$(verdict "$vs_pstops >= 5")"
printf 'QVFilter peak RSS: %s KiB for %d MiB, %s KiB for %s MiB (target: no growth, %s)\n' \
  "$qv_small_rss" "$((size_mib / 8))" "$qv_rss" "$size_mib" \
  "$(verdict "$qv_rss <= $qv_small_rss + 512")"
