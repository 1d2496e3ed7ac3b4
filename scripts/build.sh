#!/usr/bin/env bash
# Builds the native tools and tests (host preset) and tvsetup.exe (win32 preset).
# Extra arguments go to the win32 configure step, e.g. -DTV_PAYLOAD_DIR=/path.
# Installs what is missing first, so every make target that builds works on a
# fresh machine (a second or two once everything is there).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake --preset host -G Ninja >/dev/null
cmake --build build/host -j "$jobs"
# Signing (make installer SIGN_..., tvpack sign in place) rewrites the linked
# tvsetup.exe after the build, leaving it newer than its inputs: the build
# would keep it, signed, where an unsigned build was asked for. A signed image
# is removed so that every build links its own; the signing step, when asked
# for, signs that fresh link.
image=build/win32/tvsetup.exe
if [ -f "$image" ] && ! build/host/tvpack list "$image" 2>/dev/null | grep -qx 'signature: none'; then
  rm -f "$image"
fi
# The defaults come first so that a build without arguments goes back to the
# sample payload after a build from another tree.
cmake --preset win32 -G Ninja -DTV_TVPACK="$PWD/build/host/tvpack" -DTV_PAYLOAD_DIR= \
  -DTV_LICENSE="$PWD/resources/licence.txt" "$@" >/dev/null
cmake --build build/win32 -j "$jobs"
