#!/bin/sh
# Build every fuzz target with the fuzz preset and run each for a number of
# seconds, printing the executions and the findings of each.
#   fuzz/run_all.sh [seconds per target] [targets...]
# Corpora go to build/fuzz/corpus/<target>, findings to build/fuzz/findings/<target>.
# Seeds are taken from build/fuzz/seeds/<target> when that folder exists.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${CV_FUZZ_BUILD_JOBS:-3}
# fontconfig's process-long caches are not leaks of ours.
LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

# CV_FUZZ_SKIP_BUILD=1 runs the targets as built (for several runs at once).
if [ -z "${CV_FUZZ_SKIP_BUILD:-}" ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$jobs" >/dev/null
fi

targets="$*"
if [ -z "$targets" ]; then
  targets=$(find build/fuzz/fuzz -maxdepth 1 -type f -name '*_fuzzer' -perm -u+x -printf '%f\n' | sort)
fi

printf '%-34s %12s %10s %8s\n' target executions exec/s findings
status=0
for t in $targets; do
  corpus=build/fuzz/corpus/$t
  findings=build/fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  seeds=
  [ -d build/fuzz/seeds/$t ] && seeds=build/fuzz/seeds/$t
  log=build/fuzz/$t.log
  set +e
  build/fuzz/fuzz/$t "$corpus" $seeds -max_total_time="$seconds" -rss_limit_mb=4096 \
    -timeout=20 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  found=$(find "$findings" -type f | wc -l)
  [ "$found" -gt 0 ] && status=1
  printf '%-34s %12s %10s %8s\n' "$t" "${runs:-?}" "${rate:-?}" "$found"
done
exit $status
