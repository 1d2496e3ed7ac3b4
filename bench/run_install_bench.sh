#!/usr/bin/env bash
# Installation speed figures on a payload of the shipped shape (5 directories,
# 1302 files, 66,565,896 bytes), each a ratio against a peer measured in the
# same run, ours and the peer taking turns (medians of RUNS runs, default 9):
#
#   natively (bench_install_extract, the host platform layer):
#     the installation run with the uninstaller copy of the real tvsetup.exe
#       vs `tar -xf` of a tar of the tree with that image beside it     (goal <= 1.0)
#     the installation run with a 2-byte image (the extraction alone)
#       vs `tar -xf` of a tar of the tree                               (goal <= 1.0)
#     and the peak resident set of each (wait4's ru_maxrss)
#   under Wine (a fresh copy of one wineboot'ed prefix per run, warm server):
#     `wine tvsetup.exe /q` vs `wine peer.exe /S /D=C:\Program Files\Tavrine`,
#       peer.exe an NSIS installer of the same tree (bench/nsis/lexor_peer.nsi,
#       uncompressed, CRC check on)                                     (goal <= 1.0)
#     and against the same NSIS installer built with `CRCCheck off`
#     and the peak resident set of the tvsetup.exe process (/usr/bin/time %M on
#       wine, which execs into the Windows process)
#
# Usage: bench/run_install_bench.sh [HOST_BUILD [WIN32_BUILD]]
#   HOST_BUILD  (default build/host) must hold tvpack, gen_shipped_tree and
#               bench_install_extract; the tree is generated once into
#               HOST_BUILD/shipped-tree/payload and work files go to
#               HOST_BUILD/install-bench.
#   WIN32_BUILD (default build/win32-shipped) is configured and built here
#               (tvsetup target, -j2) with TV_PAYLOAD_DIR set to that tree.
#   RUNS=N for the number of runs; NO_WINE=1 for the native figures alone.
# Needs: tar, wine (win32), wineserver, Xvfb, makensis, /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
host=$(realpath -m "${1:-build/host}")
win32=$(realpath -m "${2:-build/win32-shipped}")
runs=${RUNS:-9}
tree=$host/shipped-tree/payload
work=$host/install-bench

for tool in tvpack gen_shipped_tree bench_install_extract; do
  [[ -x $host/$tool ]] || { echo "missing $host/$tool: build $host first" >&2; exit 1; }
done
mkdir -p "$work"
# The tree is kept between runs: a new one would make the installer rebuild.
if [[ ! -f $tree/TVMGR.exe ]]; then
  rm -rf "$tree"
  "$host/gen_shipped_tree" "$tree" >/dev/null
fi
"$host/tvpack" pack "$tree" -o "$work/shipped.bin"
[[ $(stat -c %s "$work/shipped.bin") == 66617867 ]] || { echo "not the shipped shape: $tree" >&2; exit 1; }

if [[ -z ${NO_WINE:-} ]]; then
  cmake -S "$root" -B "$win32" -G Ninja --toolchain "$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DTV_TVPACK="$host/tvpack" -DTV_PAYLOAD_DIR="$tree" >/dev/null
  cmake --build "$win32" -j2 --target tvsetup >/dev/null
  setup=$win32/tvsetup.exe
  cmp -s "$win32/payload.bin" "$work/shipped.bin" || { echo "$setup does not carry $tree" >&2; exit 1; }
else
  setup=$work/stand-in-image.exe  # no installer built: the archive stands in for the image
  cp "$work/shipped.bin" "$setup"
fi

echo "load average: $(cut -d" " -f1-3 /proc/loadavg) on $(nproc) cores"
echo "== natively, over the host platform layer"
tar -cf "$work/tree.tar" -C "$tree" .
rm -rf "$work/with-image" && mkdir "$work/with-image"
cp -a "$tree/." "$work/with-image/" && cp "$setup" "$work/with-image/tvsetup.exe"
tar -cf "$work/tree+image.tar" -C "$work/with-image" . && rm -rf "$work/with-image"
native=$("$host/bench_install_extract" "$work/shipped.bin" "$setup" "$work/tree.tar" \
  "$work/tree+image.tar" "$work/native" "$runs")
printf '%s\n' "$native"
native_whole=$(grep -m1 'uninstaller copy' <<<"$native" | sed 's/.*ratio //')
native_extract=$(grep -m1 'extraction alone' <<<"$native" | sed 's/.*ratio //')

if [[ -n ${NO_WINE:-} ]]; then
  printf '\n%-52s %s\n' "install run vs tar -xf (tree + image)" "$native_whole"
  printf '%-52s %s\n' "install run, extraction alone, vs tar -xf (tree)" "$native_extract"
  exit 0
fi

echo "== under Wine"
makensis -V1 -DPAYLOAD="$tree" -DOUTFILE="$work/peer.exe" bench/nsis/lexor_peer.nsi
makensis -V1 -DPAYLOAD="$tree" -DOUTFILE="$work/peer-nocrc.exe" -DNO_CRC bench/nsis/lexor_peer.nsi

export WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp
prefix=$work/prefix
template=$work/template
xvfb_pid=

finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$template wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap finish EXIT

# tvsetup.exe makes its page even in quiet mode: it needs a display.
: >"$work/display"  # emptied first: the loop below must not read an old number
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 200; i++)); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# One template, as the end-to-end harness makes it: no window-manager delays,
# the all-users desktop Windows has, user folders as real directories.
if [[ ! -f $template/system.reg ]]; then
  rm -rf "$template"
  WINEPREFIX=$template wineboot -i >/dev/null 2>&1
  WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  WINEPREFIX=$template wineserver -w
  for link in "$template"/drive_c/users/*/*; do
    if [[ -L $link ]]; then rm "$link" && mkdir "$link"; fi
  done
  mkdir -p "$template/drive_c/users/All Users/Desktop"
fi

# A fresh prefix with EXE at C:\tv\, its server up and its services started,
# the disk quiet; untimed.
fresh_prefix() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
  cp -a "$template" "$prefix"
  mkdir -p "$prefix/drive_c/tv"
  cp "$1" "$prefix/drive_c/tv/"
  WINEPREFIX=$prefix wineserver -p
  WINEPREFIX=$prefix wine cmd /c exit >/dev/null 2>&1
  sync
}

# Runs one installer in a fresh prefix; sets `seconds` and `peak_kib`, and
# checks that the whole tree arrived.
timed_install() {  # EXE ARGS...
  local exe=$1 name start rc=0
  name=$(basename "$exe")
  shift
  fresh_prefix "$exe"
  start=$EPOCHREALTIME
  WINEPREFIX=$prefix /usr/bin/time -f %M -o "$work/peak" wine "C:\\tv\\$name" "$@" >"$work/wine.log" 2>&1 || rc=$?
  seconds=$(echo "$EPOCHREALTIME - $start" | bc -l)
  peak_kib=$(tail -n1 "$work/peak")
  local files
  files=$(find "$prefix/drive_c/Program Files/Tavrine" -type f 2>/dev/null | wc -l || true)
  if [[ $rc != 0 || ! -f "$prefix/drive_c/Program Files/Tavrine/TVMGR.exe" ]] ||
    (($(find "$prefix/drive_c/Program Files/Tavrine/manual" -type f | wc -l) != 1301)); then
    echo "$name $*: exit code $rc after $seconds s, $files files in the install directory;" \
      "the prefix is kept in $prefix" >&2
    cat "$work/wine.log" >&2
    trap - EXIT
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid"
    exit 1
  fi
}

median() { sort -g | sed -n "$((runs / 2 + 1))p"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

target='/D=C:\Program Files\Tavrine'
ours=() nsis=() nocrc=() peaks=()
for ((i = 0; i < runs; i++)); do
  timed_install "$setup" /q
  ours+=("$seconds") peaks+=("$peak_kib")
  timed_install "$work/peer.exe" /S "$target"
  nsis+=("$seconds")
  timed_install "$work/peer-nocrc.exe" /S "$target"
  nocrc+=("$seconds")
done
t_ours=$(printf '%s\n' "${ours[@]}" | median)
t_nsis=$(printf '%s\n' "${nsis[@]}" | median)
t_nocrc=$(printf '%s\n' "${nocrc[@]}" | median)
peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n1)
printf 'wine tvsetup.exe /q                 %.3f s  (range %s to %s)\n' "$t_ours" \
  "$(printf '%s\n' "${ours[@]}" | sort -g | head -n1)" "$(printf '%s\n' "${ours[@]}" | sort -g | tail -n1)"
printf 'wine peer.exe /S (NSIS, CRC check)  %.3f s\n' "$t_nsis"
printf 'wine peer.exe /S (NSIS, no check)   %.3f s\n' "$t_nocrc"
echo "peak resident set of the tvsetup.exe process: $peak KiB (largest of $runs runs)"
echo "load average after: $(cut -d" " -f1-3 /proc/loadavg)"

printf '\n%-52s %s\n' "figure (medians of $runs runs, taken in turn)" "ratio (goal <= 1.0)"
printf '%-52s %s\n' "install run vs tar -xf (tree + image), native" "$native_whole"
printf '%-52s %s\n' "install run, extraction alone, vs tar -xf, native" "$native_extract"
printf '%-52s %s\n' "tvsetup.exe /q vs NSIS /S (CRC check), Wine" "$(ratio "$t_ours" "$t_nsis")"
printf '%-52s %s\n' "tvsetup.exe /q vs NSIS /S (no check), Wine" "$(ratio "$t_ours" "$t_nocrc")"
