#!/usr/bin/env bash
# Regenerates platform/upcase_ranges.inc from Windows' own upper-case table:
# builds dump_upcase_win.cpp with mingw-w64 and runs it under Wine (a
# throwaway prefix). Run it again when moving to another Wine or Windows
# version, then run contract_tests.exe, whose UpcaseTable test compares the
# table with CompareStringOrdinal for every code unit.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i686-w64-mingw32-g++ -O2 -static -o "$work/dump_upcase.exe" scripts/upcase_table/dump_upcase_win.cpp
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win32 HOME="$work" TMPDIR="$work"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine "$work/dump_upcase.exe" | tr -d '\r' >"$work/ranges.inc"
wineserver -k || true
mv "$work/ranges.inc" platform/upcase_ranges.inc
echo "platform/upcase_ranges.inc: $(grep -c '^{' platform/upcase_ranges.inc) ranges"
