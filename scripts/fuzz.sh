#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time (default 60 s),
# printing executions and coverage. Seeds come from fuzz/corpus/<target>; new
# inputs go to build/fuzz/corpus/<target>. A crash fails the run and leaves its
# input in build/fuzz/crashes/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz -G Ninja >/dev/null
cmake --build build/fuzz -j "$(nproc)" >/dev/null
status=0
printf '%-22s %12s %8s %8s\n' target executions cov ft
for exe in build/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  work=build/fuzz/corpus/$name crashes=build/fuzz/crashes/$name
  mkdir -p "$work" "$crashes"
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  log=build/fuzz/$name.log
  if ! "$exe" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$crashes/" "$work" $seeds >"$log" 2>&1; then
    status=1
    echo "FAIL $name (see $log)"
    grep -m3 -E 'ERROR|SUMMARY' "$log" || true
    continue
  fi
  execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | awk '{print $2}')
  printf '%-22s %12s %8s %8s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}"
done
exit $status
