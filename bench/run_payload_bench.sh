#!/usr/bin/env bash
# Payload speed figures on an archive of the shipped shape, ours and each
# peer taking turns in every round (medians; raw records as in bench_lib.sh):
#   verify     `tvpack verify` vs `sum -s` of the same file          (goal <= 0.5)
#   verify-copied  the same on a copy written in 64 KiB pieces, as a
#              download is: the size of a file's cached pages follows the
#              writes that made it, and `tvpack verify` maps them (smaller
#              ones cost it more faults), while `sum -s` reads them
#   verify-mem the verification in process vs a memcpy of the archive (goal <= 1.0)
#   extract    `tvpack extract` vs tuned GNU tar of an uncompressed tar of the
#              same tree (-b 2048 --no-same-owner --no-same-permissions -m;
#              goal <= 1.0), and tar at its defaults
#   pack       `tvpack pack` vs tuned tar (-b 2048; goal <= 1.0), and tar at
#              its defaults
# Our outputs are checked byte for byte after every run: the extracted tree
# against the generated tree, the packed archive against the first pack (the
# tool is deterministic) whose size and sum are the shipped shape's.
# Usage: bench/run_payload_bench.sh [BUILD_DIR]   (default build/host; needs
# tvpack, gen_shipped_tree and bench_verify built there). Work files go to
# BUILD_DIR/bench-work. RUNS=N, BENCH_SHORT=1: see bench_lib.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_lib.sh
build=${1:-build/host}
work=$build/bench-work
tvpack=$build/tvpack
tuned_x='-b 2048 --no-same-owner --no-same-permissions -m'

rm -rf "$work"
mkdir -p "$work"
"$build/gen_shipped_tree" "$work/tree" >/dev/null
"$tvpack" pack "$work/tree" -o "$work/shipped.bin"
size=$(stat -c %s "$work/shipped.bin")
if [[ $size != 66617867 ]]; then
  echo "the shipped-shape archive is $size bytes, not 66617867" >&2
  exit 1
fi
"$tvpack" verify "$work/shipped.bin" | grep -q "progress points: 593"
dd if="$work/shipped.bin" of="$work/copied.bin" bs=64K status=none
tar -cf "$work/tree.tar" -C "$work/tree" .
tar -b 2048 -cf "$work/tree-b2048.tar" -C "$work/tree" .
echo "# payload: shipped-shape archive of $size bytes, 593 progress points, 1302 files; $bench_runs rounds"
bench_load

cat "$work/shipped.bin" "$work/copied.bin" "$work/tree.tar" "$work/tree-b2048.tar" >/dev/null  # warm the page cache

bench_turns verify : : \
  "tvpack='$tvpack' verify '$work/shipped.bin'" \
  "sum-s=sum -s '$work/shipped.bin'"
bench_turns verify-copied : : \
  "tvpack='$tvpack' verify '$work/copied.bin'" \
  "sum-s=sum -s '$work/copied.bin'"

"$build/bench_verify" "$work/shipped.bin" "$bench_runs"

# Our outputs are checked after each of their runs, untimed.
check_extract() {
  diff -r "$work/tree" "$work/out" >/dev/null || { echo "the extracted tree differs" >&2; return 1; }
}
clear_out='rm -rf "$work/out"; mkdir "$work/out"'
bench_turns extract "$clear_out" '[[ $tool != tvpack ]] || check_extract' \
  "tvpack=$tvpack extract '$work/shipped.bin' '$work/out'" \
  "tar-tuned=tar $tuned_x -xf '$work/tree-b2048.tar' -C '$work/out'" \
  "tar-default=tar -xf '$work/tree.tar' -C '$work/out'"

check_pack() {
  cmp -s "$work/p.bin" "$work/shipped.bin" || { echo "the packed archive differs" >&2; return 1; }
}
clear_packs='rm -f "$work/p.bin" "$work/p.tar"'
bench_turns pack "$clear_packs" '[[ $tool != tvpack ]] || check_pack' \
  "tvpack=$tvpack pack '$work/tree' -o '$work/p.bin'" \
  "tar-tuned=tar -b 2048 -cf '$work/p.tar' -C '$work/tree' ." \
  "tar-default=tar -cf '$work/p.tar' -C '$work/tree' ."
bench_load
rm -rf "$work/out"
