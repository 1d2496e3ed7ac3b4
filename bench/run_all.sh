#!/usr/bin/env bash
# Every benchmark, one kept run: the payload figures and the installation
# figures (natively and under Wine), their raw records (bench_lib.sh) written
# to RESULTS with the commit, the time and the machine's load, then the table
# that README's performance section shows, generated from those records.
#
# Usage: bench/run_all.sh [HOST_BUILD [WIN32_BUILD]]   (defaults as the two
# scripts'). RESULTS defaults to bench/results/<UTC time>-<commit>.txt, or to
# build/bench-results/ with BENCH_SHORT=1 (the smoke run CI makes, which keeps
# nothing in the tree). RUNS=N sets the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${1:-build/host}
win32=${2:-build/win32-shipped}
stamp=$(date -u +%Y%m%dT%H%M%SZ)
commit=$(git rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
dirty=$(git status --porcelain --untracked-files=no 2>/dev/null | grep -q . && echo "+changes" || true)
if [[ -n ${BENCH_SHORT:-} ]]; then default_dir=build/bench-results; else default_dir=bench/results; fi
results=${RESULTS:-$default_dir/$stamp-$commit$dirty.txt}
mkdir -p "$(dirname "$results")"

{
  echo "# commit $commit$dirty"
  echo "# date $stamp"
  echo "# machine $(nproc) cores, $(uname -sr), $(wine --version 2>/dev/null || echo 'no wine')"
  # A virtual machine that hands freed memory back to its host makes every
  # newly written byte dearer (the host must supply the page again): say so.
  if [[ -r /sys/module/page_reporting/parameters/min_free_ms ]]; then
    echo "# memory: free pages reported to the host (page_reporting min_free_ms $(cat /sys/module/page_reporting/parameters/min_free_ms), order $(cat /sys/module/page_reporting/parameters/page_reporting_order 2>/dev/null))"
  fi
  echo "# command bash bench/run_all.sh $host $win32  (RUNS=${RUNS:-default} BENCH_SHORT=${BENCH_SHORT:-})"
  bash bench/run_payload_bench.sh "$host"
  bash bench/run_install_bench.sh "$host" "$win32"
} | tee "$results"
echo
bash bench/table.sh "$results"
echo "raw records: $results"
