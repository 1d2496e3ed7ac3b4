#!/usr/bin/env bash
# Reproducibility: builds tvsetup.exe (with TVMGR.exe and the payload) a second
# time from a copy of the same sources in another, deeper folder, minutes after
# the first build, with every file's time the time of the copy (as a later
# clone has), and compares the three files byte for byte with the first
# build's. The second build makes everything itself, its own tvpack included.
#   TV_WIN32_BUILD  the first build (default build/win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
first=$(realpath -m "${TV_WIN32_BUILD:-$root/build/win32}")
for f in tvsetup.exe TVMGR.exe payload.bin; do
  [ -f "$first/$f" ] || { echo "no $first/$f: build first (bash scripts/build.sh)" >&2; exit 1; }
done

other=$(mktemp -d "${TMPDIR:-/tmp}/tv-reproducible.XXXXXX")
trap 'rm -rf "$other"' EXIT
src="$other/another/checkout/of/lexor"
mkdir -p "$src"
# The tracked files as they are in the working tree (uncommitted edits included).
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xmf - -C "$src"

# Only what the installer needs: tvpack natively, then the Windows images.
(cd "$src" &&
  cmake --preset host -G Ninja >/dev/null &&
  cmake --build build/host --target tvpack >/dev/null &&
  cmake --preset win32 -G Ninja -DTV_TVPACK="$src/build/host/tvpack" -DTV_PAYLOAD_DIR= \
    -DTV_LICENSE="$src/resources/licence.txt" >/dev/null &&
  cmake --build build/win32 --target tvsetup >/dev/null)

status=0
for f in tvsetup.exe TVMGR.exe payload.bin; do
  if cmp -s "$first/$f" "$src/build/win32/$f"; then
    echo "same: $f $(sha256sum <"$first/$f" | cut -c1-64)"
  else
    echo "DIFFERENT: $f ($first/$f against $src/build/win32/$f)" >&2
    cmp "$first/$f" "$src/build/win32/$f" | head -3 >&2 || true
    status=1
  fi
done
exit $status
