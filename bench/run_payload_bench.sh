#!/usr/bin/env bash
# Payload speed figures on an archive of the shipped shape, each as a ratio
# against a peer measured in the same run (medians of RUNS runs):
#   verification   vs `sum -s` of the same file (goal <= 0.5) and a memcpy (goal <= 1.2)
#   tvpack extract vs GNU `tar -xf` of an uncompressed tar of the same tree (goal <= 1.0)
#   tvpack pack    vs `tar -cf` of the same tree (goal <= 1.0)
# Usage: bench/run_payload_bench.sh [BUILD_DIR]   (default build/host; needs tvpack,
# gen_shipped_tree and bench_verify built there). Work files go to BUILD_DIR/bench-work.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/host}
runs=${RUNS:-9}
work=$build/bench-work
tvpack=$build/tvpack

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
tar -cf "$work/tree.tar" -C "$work/tree" .
echo "shipped-shape archive: $size bytes, 593 progress points, 1302 files"
echo "load average: $(cut -d" " -f1-3 /proc/loadavg) on $(nproc) cores (figures are medians of $runs runs)"

# pair PREP OURS PEER: runs PREP then OURS, PREP then PEER, RUNS times in turn
# (so a change in the machine's load falls on both); prints both medians in seconds.
pair() {
  local prep=$1 a=() b=() start
  for ((i = 0; i < runs; i++)); do
    eval "$prep"
    start=$EPOCHREALTIME
    eval "$2" >/dev/null
    a+=("$(echo "$EPOCHREALTIME - $start" | bc -l)")
    eval "$prep"
    start=$EPOCHREALTIME
    eval "$3" >/dev/null
    b+=("$(echo "$EPOCHREALTIME - $start" | bc -l)")
  done
  local mid=$((runs / 2 + 1))
  echo "$(printf '%s\n' "${a[@]}" | sort -g | sed -n "${mid}p") $(printf '%s\n' "${b[@]}" | sort -g | sed -n "${mid}p")"
}

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

report() {  # NAME OURS PEER PEER_NAME GOAL
  printf '%-16s %8.4f s   %-10s %8.4f s   ratio %s (goal <= %s)\n' "$1" "$2" "$4" "$3" "$(ratio "$2" "$3")" "$5"
}

cat "$work/shipped.bin" "$work/tree.tar" >/dev/null  # warm the page cache

read -r ours peer < <(pair : "'$tvpack' verify '$work/shipped.bin'" "sum -s '$work/shipped.bin'")
report "tvpack verify" "$ours" "$peer" "sum -s" 0.5

"$build/bench_verify" "$work/shipped.bin" 15

clear_out='rm -rf "$work/out"; mkdir "$work/out"'
read -r ours peer < <(pair "$clear_out" "'$tvpack' extract '$work/shipped.bin' '$work/out'" \
  "tar -xf '$work/tree.tar' -C '$work/out'")
report "tvpack extract" "$ours" "$peer" "tar -xf" 1.0
diff -r "$work/tree" "$work/out" >/dev/null || { echo "extracted tree differs" >&2; exit 1; }

clear_packs='rm -f "$work/p.bin" "$work/p.tar"'
read -r ours peer < <(pair "$clear_packs" "'$tvpack' pack '$work/tree' -o '$work/p.bin'" \
  "tar -cf '$work/p.tar' -C '$work/tree' .")
report "tvpack pack" "$ours" "$peer" "tar -cf" 1.0
rm -rf "$work/out"
