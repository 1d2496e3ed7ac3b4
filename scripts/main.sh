#!/usr/bin/env bash
# The main job: installs what the build needs, builds everything, then runs the
# real tvsetup.exe under Wine on a virtual display in a throwaway prefix. It
# shows the first page (title and a screenshot) and closes it, then installs
# quietly (/q) and prints what the installation left: the files, the registry
# keys and the desktop shortcut.
#   bash scripts/main.sh [--no-build]     --no-build: use the builds as they are
# Output goes to build/main-run/ (or $TV_E2E_OUT); the prefix is removed at the
# end unless TV_KEEP_PREFIX=1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --no-build ]; then
  bash scripts/deps.sh
  bash scripts/build.sh
fi

export TV_E2E_OUT="${TV_E2E_OUT:-$PWD/build/main-run}"
mkdir -p "$TV_E2E_OUT"
source tests/e2e/lib.sh

say() { printf '%s\n' "$*"; }

# The value of the first driver output line `KEY ...`, e.g. the exit code.
driver_value() { sed -n "s/^$1 //p" "$TV_DRIVE_OUT" | head -n1; }

# Any message box the program showed, as the driver logged it.
print_boxes() { sed -n 's/^BOX /  message box: /p' "$TV_DRIVE_OUT"; }

show_first_page() {
  say "== tvsetup.exe, first page"
  tv_drive >/dev/null <<'EOF' || { print_boxes; tv_fail "the first page did not behave (see $TV_DRIVE_OUT)"; }
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
screenshot first-page
close LicenseBox
expect-exit 0 30
EOF
  say "  window: $(sed -n 's/^WINDOW class=\("LicenseBox" title=.*\)/\1/p' "$TV_DRIVE_OUT")"
  say "  screenshot: $TV_SCENARIO_DIR/first-page.png"
  say "  closed by the user; exit code $(driver_value EXIT)"
}

install_quietly() {
  say "== tvsetup.exe /q (quiet installation)"
  # Any exit code but 0, or any message box, is a failed installation.
  tv_drive >/dev/null <<'EOF' || { print_boxes; tv_fail "the quiet installation failed (exit code: $(driver_value EXIT | grep . || echo none); see $TV_DRIVE_OUT)"; }
start 'C:\tv\tvsetup.exe /q'
expect-exit 0 300
EOF
  say "  exit code $(driver_value EXIT)"
}

print_installation() {
  local target shortcut
  target=$(tv_c 'C:\Program Files\Tavrine')
  say "== files in C:\\Program Files\\Tavrine"
  if [ -d "$target" ]; then
    (cd "$target" && find . -type f -printf '  %10s  %P\n' | sort -k2)
    say "  $(find "$target" -type f | wc -l) files, $(find "$target" -type f -printf '%s\n' | awk '{n += $1} END {print n + 0}') bytes"
  else
    say "  (none)"
  fi
  say "== registry"
  tv_reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor' /s | sed '/^$/d; s/^/  /' ||
    say "  (no uninstall entry)"
  tv_reg_query 'HKLM\Software\Tavrine' /s | sed '/^$/d; s/^/  /' || say "  (no Tavrine key)"
  say "== desktop shortcut"
  shortcut="$(tv_c 'C:\users\All Users\Desktop')/Lexor Client.lnk"
  if [ ! -f "$shortcut" ]; then
    say "  (none)"
  elif command -v lnkinfo >/dev/null; then
    say "  $shortcut"
    lnkinfo "$shortcut" | grep -E 'Local path|Working directory|Description|Icon location' | sed 's/^\s*/  /'
  else
    say "  $shortcut ($(stat -c %s "$shortcut") bytes)"
  fi
}

tv_begin_run || exit 1
TV_SCENARIO_DIR="$TV_E2E_OUT/run"
rm -rf "$TV_SCENARIO_DIR" && mkdir -p "$TV_SCENARIO_DIR"
tv_prefix
trap 'tv_stop_wine; [ "${TV_KEEP_PREFIX:-}" == 1 ] || rm -rf "$WINEPREFIX"; tv_end_run' EXIT

print_next_steps() {
  say "== next steps"
  say "  the wizard on your own display (or under xvfb-run), in a prefix of your own:"
  say "    WINEPREFIX=\$HOME/lexor-prefix WINEARCH=win32 wine $PWD/build/win32/tvsetup.exe"
  say "  keep this run's prefix and uninstall with the registered command:"
  say "    TV_KEEP_PREFIX=1 bash scripts/main.sh --no-build"
  say "    WINEPREFIX=<that prefix> wine 'C:\\Program Files\\Tavrine\\tvsetup.exe' /uninstall"
  say "  the prefix of this run: $WINEPREFIX ($([ "${TV_KEEP_PREFIX:-}" == 1 ] && echo kept || echo removed on exit))"
}

show_first_page
install_quietly
print_installation
print_next_steps
