#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time (default 60 s),
# printing executions and coverage. Seeds come from fuzz/corpus/<target>; new
# inputs go to build/fuzz/corpus/<target>. A crash fails the run and leaves its
# input in build/fuzz/crashes/<target>; a run in which no target ran fails too.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   only the named targets when given
# TV_FUZZ_BUILD chooses another build directory, TV_FUZZ_JOBS the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${TV_FUZZ_BUILD:-build/fuzz}
cmake --preset fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${TV_FUZZ_JOBS:-$(nproc)}" >/dev/null
status=0
ran=()
printf '%-22s %12s %8s %8s\n' target executions cov ft
for exe in "$build"/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  work=$build/corpus/$name crashes=$build/crashes/$name
  mkdir -p "$work" "$crashes"
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  log=$build/$name.log
  ran+=("$name")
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
# A run in which no target ran tested nothing: that is a failure, as is a
# named target that was not built.
if [ ${#ran[@]} -eq 0 ]; then
  echo "FAIL no fuzz target ran in $build"
  status=1
fi
for wanted in "$@"; do
  printf '%s\n' "${ran[@]}" | grep -qx -- "$wanted" || { echo "FAIL no fuzz target $wanted"; status=1; }
done
exit $status
