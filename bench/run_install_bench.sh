#!/usr/bin/env bash
# Installation speed figures on a payload of the shipped shape (5 directories,
# 1302 files, 66,565,896 bytes), ours and each peer taking turns in every
# round (medians; raw records as in bench_lib.sh):
#
#   natively (bench_install_extract, the host platform layer):
#     native-install  the installation run with the uninstaller copy of the
#                     real tvsetup.exe vs `tar -xf` of the tree with that image
#     native-extract  the run with a 2-byte image (the extraction alone) vs
#                     `tar -xf` of the tree
#   under Wine (a fresh prefix per run from one wineboot'ed template, warm server):
#     wine-quiet      `wine tvsetup.exe /q` vs the NSIS installer of the same
#                     tree (bench/nsis/lexor_peer.nsi, uncompressed) writing it
#                     to the same place, `/S /D=C:\Program Files\Tavrine`,
#                     built with `CRCCheck off` (nsis-nocrc, goal <= 0.9) and
#                     with its CRC check (nsis-crc); and the floor: an empty
#                     program (floor-bare) and one that loads the GUI
#                     libraries an installer loads (floor-gui), started the
#                     same way; the time above floor-gui (goal <= 0.9 of NSIS's)
#     peaks           each process's peak resident set (/usr/bin/time %M on
#                     wine, which execs into the Windows process); ours above
#                     floor-gui's (goal <= 72 MiB)
#     wine-wizard     the wizard's run (driver.exe presses Install; from the
#                     click to the completion message) vs the NSIS peer built
#                     with VISIBLE and `CRCCheck off` (its progress page only,
#                     closing itself when done; from start to exit, so its
#                     start-up counts against it: the table also compares it
#                     less floor-gui's median)
# Every installed tree is checked byte for byte against the payload tree, and
# ours' uninstaller copy against tvsetup.exe.
#
# Usage: bench/run_install_bench.sh [HOST_BUILD [WIN32_BUILD]]
#   HOST_BUILD  (default build/host) must hold tvpack, gen_shipped_tree and
#               bench_install_extract; the tree is generated once into
#               HOST_BUILD/shipped-tree/payload and work files go to
#               HOST_BUILD/install-bench.
#   WIN32_BUILD (default build/win32-shipped) is configured and built here
#               (tvsetup target, -j2) with TV_PAYLOAD_DIR set to that tree.
#   SETUP=path to a tvsetup.exe already built from that tree (an earlier
#   commit's, say) instead of building WIN32_BUILD.
#   DRIVER=path to driver.exe for the wizard figure (default build/win32/driver.exe;
#   skipped when absent). RUNS=N, BENCH_SHORT=1: see bench_lib.sh. NO_WINE=1
#   for the native figures alone.
# Needs: tar, bc, wine (win32), wineserver, Xvfb, makensis, i686-w64-mingw32-gcc,
# /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_lib.sh
root=$PWD
host=$(realpath -m "${1:-build/host}")
win32=$(realpath -m "${2:-build/win32-shipped}")
runs=$bench_runs
driver=$(realpath -m "${DRIVER:-build/win32/driver.exe}")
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

if [[ -n ${SETUP:-} ]]; then
  # A given installer (an earlier build, for a before-and-after comparison):
  # it must carry this tree, byte for byte.
  setup=$(realpath "$SETUP")
  rm -rf "$work/carried" && "$host/tvpack" extract "$setup" "$work/carried" >/dev/null
  diff -r "$tree" "$work/carried" >/dev/null || { echo "$setup does not carry $tree" >&2; exit 1; }
  rm -rf "$work/carried"
elif [[ -z ${NO_WINE:-} ]]; then
  cmake -S "$root" -B "$win32" -G Ninja --toolchain "$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DTV_TVPACK="$host/tvpack" -DTV_PAYLOAD_DIR="$tree" >/dev/null
  cmake --build "$win32" -j2 --target tvsetup >/dev/null
  setup=$win32/tvsetup.exe
  cmp -s "$win32/payload.bin" "$work/shipped.bin" || { echo "$setup does not carry $tree" >&2; exit 1; }
else
  setup=$work/stand-in-image.exe  # no installer built: the archive stands in for the image
  cp "$work/shipped.bin" "$setup"
fi

echo "# install: $(nproc) cores; $runs rounds; image $(stat -c %s "$setup") bytes"
bench_load
echo "# natively, over the host platform layer"
tar -cf "$work/tree.tar" -C "$tree" .
rm -rf "$work/with-image" && mkdir "$work/with-image"
cp -a "$tree/." "$work/with-image/" && cp "$setup" "$work/with-image/tvsetup.exe"
tar -cf "$work/tree+image.tar" -C "$work/with-image" . && rm -rf "$work/with-image"
"$host/bench_install_extract" "$work/shipped.bin" "$setup" "$work/tree.tar" \
  "$work/tree+image.tar" "$work/native" "$runs"

if [[ -n ${NO_WINE:-} ]]; then
  bench_load
  exit 0
fi

echo "# under Wine"
makensis -V1 -DPAYLOAD="$tree" -DOUTFILE="$work/peer.exe" bench/nsis/lexor_peer.nsi
makensis -V1 -DPAYLOAD="$tree" -DOUTFILE="$work/peer-nocrc.exe" -DNO_CRC bench/nsis/lexor_peer.nsi
makensis -V1 -DPAYLOAD="$tree" -DOUTFILE="$work/peer-visible.exe" -DNO_CRC -DVISIBLE bench/nsis/lexor_peer.nsi

export WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp
prefix=$work/prefix
template=$work/template
xvfb_pid=

spent=$work/spent
rm -rf "$spent" && mkdir "$spent"
spent_count=0

finish() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$template wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$spent"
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
# the disk quiet; untimed. Wine's programs and libraries (530 MB, only ever
# read) are hard links to the template's; every other file is a copy of its
# own, so no run can change the template through a link. A spent prefix is
# set aside until the round ends (see settle) rather than deleted: deleting
# a tree just before a timed run slows the file system's next creations, a
# cost that would fall on whichever tool happens to run next.
fresh_prefix() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  if [[ -d $prefix ]]; then mv "$prefix" "$spent/$((++spent_count))"; fi
  cp -al "$template" "$prefix"
  (cd "$template" && find . -type f ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.drv' \
     ! -iname '*.sys' ! -iname '*.acm' ! -iname '*.ocx' ! -iname '*.cpl' ! -iname '*.tlb' \
     ! -iname '*.ds' ! -iname '*.nls' -print0 |
     xargs -0 cp --remove-destination -p --parents -t "$prefix")
  mkdir -p "$prefix/drive_c/tv"
  cp "$1" "$prefix/drive_c/tv/"
  WINEPREFIX=$prefix wineserver -p
  WINEPREFIX=$prefix wine cmd /c exit >/dev/null 2>&1
  sync
}

# Runs one program in a fresh prefix; sets `seconds` and `peak_kib`.
timed_run() {  # EXE ARGS...
  local exe=$1 name start end rc=0
  name=$(basename "$exe")
  shift
  fresh_prefix "$exe"
  start=$EPOCHREALTIME
  WINEPREFIX=$prefix /usr/bin/time -f %M -o "$work/peak" wine "C:\\tv\\$name" "$@" >"$work/wine.log" 2>&1 || rc=$?
  end=$EPOCHREALTIME
  seconds=$(bench_seconds "$start" "$end")
  peak_kib=$(tail -n1 "$work/peak")
  if [[ $rc != 0 ]]; then
    echo "$name $*: exit code $rc after $seconds s; the prefix is kept in $prefix" >&2
    cat "$work/wine.log" >&2
    trap - EXIT
    finish_but_prefix
    exit 1
  fi
}

finish_but_prefix() {
  rm -rf "$spent"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
}

installed=$prefix/drive_c/Program\ Files/Tavrine

# The installed tree must be the payload tree byte for byte (with the
# installer's own uninstaller beside it), whoever installed it.
check_installed() {  # UNINSTALLER_NAME [IMAGE]
  local problem=
  diff -r --exclude="$1" "$tree" "$installed" >&2 || problem="the installed tree differs from $tree"
  [[ -f $installed/$1 ]] || problem="no $1"
  if [[ -n ${2:-} ]] && ! cmp -s "$2" "$installed/$1"; then problem="$1 is not $2 byte for byte"; fi
  if [[ -n $problem ]]; then
    echo "$problem; the prefix is kept in $prefix" >&2
    trap - EXIT
    finish_but_prefix
    exit 1
  fi
}

# The floors: empty programs started the same way.
i686-w64-mingw32-gcc -O2 -mwindows -static -o "$work/floor-bare.exe" bench/floor/empty.c
i686-w64-mingw32-gcc -O2 -mwindows -static -o "$work/floor-gui.exe" bench/floor/empty_gui.c \
  -lcomctl32 -lshell32 -lole32 -ladvapi32 -lgdi32 -luser32

target='/D=C:\Program Files\Tavrine'

# Between rounds the spent prefixes are deleted and the disk is left alone
# for SETTLE seconds (default 30; dirty pages expire after 30 s) before the
# next round. Kept for a whole run, they filled the page cache until, from
# about the sixth round, every sample of both tools was 40% slower (the
# machine reclaims pages unused for a minute, beside the timed runs); deleted
# just before a run, they slowed its file creations. A one-round run (CI)
# never waits.
settle() {
  (( runs > 1 )) || return 0
  rm -rf "$spent" && mkdir "$spent"
  sync
  sleep "${SETTLE:-30}"
}
declare -A samples=()
record() {  # FIGURE TOOL ROUND
  printf 'sample %s %s %d %.4f\n' "$1" "$2" "$3" "$seconds"
  printf 'peak %s %d %s\n' "$2" "$3" "$peak_kib"
  samples[$2]+=" $seconds"
}
for ((round = 1; round <= runs; round++)); do
  timed_run "$setup" /q
  record wine-quiet tvsetup "$round"
  check_installed tvsetup.exe "$setup"
  timed_run "$work/peer-nocrc.exe" /S "$target"
  record wine-quiet nsis-nocrc "$round"
  check_installed uninstall.exe
  timed_run "$work/peer.exe" /S "$target"
  record wine-quiet nsis-crc "$round"
  check_installed uninstall.exe
  timed_run "$work/floor-gui.exe"
  record wine-quiet floor-gui "$round"
  timed_run "$work/floor-bare.exe"
  record wine-quiet floor-bare "$round"
  (( round == runs )) || settle
done
for tool in tvsetup nsis-nocrc nsis-crc floor-gui floor-bare; do
  # shellcheck disable=SC2086  # the samples are words
  bench_median wine-quiet "$tool" ${samples[$tool]}
done

# The wizard's run: driver.exe walks the pages and presses Install; the run
# lasts from that click to the completion message (the driver polls every
# 20 ms). Each line of the driver's output is stamped as it arrives.
wizard_run() {
  local line click= box=
  fresh_prefix "$setup"
  : >"$work/driver.out"
  # The driver runs where it was built: the hook library it loads lies beside it.
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$work/driver.out"
    case $line in
      "CMD click LocationBox 3"*) click=$EPOCHREALTIME ;;
      "BOX title=\"Installation Complete\""*) box=$EPOCHREALTIME ;;
    esac
  done < <(WINEPREFIX=$prefix wine "$driver" - 2>&1 <<'EOF'
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
click LocationBox 3
expect-box "Installation Complete" * 1 60
expect-exit 0
EOF
)
  if [[ -z $click || -z $box ]]; then
    echo "the wizard's run did not reach the completion message; the driver said:" >&2
    cat "$work/driver.out" >&2
    return 1
  fi
  seconds=$(echo "$box - $click" | bc -l)
}
if [[ -f $driver ]]; then
  wizard=() visible=()
  settle
  for ((round = 1; round <= runs; round++)); do
    wizard_run
    printf 'sample wine-wizard tvsetup %d %.4f\n' "$round" "$seconds"
    check_installed tvsetup.exe "$setup"
    wizard+=("$seconds")
    timed_run "$work/peer-visible.exe" "$target"
    printf 'sample wine-wizard nsis-visible %d %.4f\n' "$round" "$seconds"
    check_installed uninstall.exe
    visible+=("$seconds")
    (( round == runs )) || settle
  done
  bench_median wine-wizard tvsetup "${wizard[@]}"
  bench_median wine-wizard nsis-visible "${visible[@]}"
else
  echo "# no $driver: the wizard's run is not measured"
fi
bench_load
