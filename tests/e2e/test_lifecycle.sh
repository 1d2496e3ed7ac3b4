#!/usr/bin/env bash
# A release's whole life as a user and an administrator meet it: a quiet
# installation over an earlier release, the client opened from the desktop
# shortcut, the release listed by Wine's own uninstaller program, then the
# registered uninstall command run exactly as it is stored.
source "$(dirname "$0")/lib.sh"

ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
VERSIONS_KEY='HKLM\Software\Tavrine\Corvelle\2.0'
DIR='C:\Program Files\Tavrine'

# An earlier release with a carried setting, as a machine in the field has it.
seed_earlier_release() {
  tv_seed_reg <<'EOF'
[HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20170101]
"serverdefault"="old-server"

[HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\Servers]
EOF
}

install_quietly() { tv_install_quietly "$1" 120; }

# Wine's own "Add/Remove Programs" program, a reader we did not write.
listed_programs() { wine uninstaller --list 2>/dev/null | tr -d '\r'; }

# Opens the desktop shortcut as Explorer would, reads what the client shows
# (its settings, as "ServerDefault: ..." lines) into $TV_SCENARIO_DIR/client.txt
# and takes the screenshot $1.
open_shortcut_and_shoot() {
  local link
  link="$(tv_c 'C:\users\All Users\Desktop')/Lexor Client.lnk"
  tv_drive <<EOF
start 'C:\windows\command\start.exe /unix "$link"'
expect-exit 0
adopt LexorClient
wait-window LexorClient
dump
screenshot $1
close LexorClient
expect-exit 0
EOF
  sed -n 's/^DUMP   control id=0 class="Static" text="\(.*\)" visible=1.*/\1/p' "$TV_DRIVE_OUT" |
    sed 's/\\r\\n/\n/g' >"$TV_SCENARIO_DIR/client.txt"
  [ -s "$TV_SCENARIO_DIR/client.txt" ] || tv_fail "the client showed no text"
}

# The line of the client's window that starts with $1 (e.g. "ServerDefault: ").
client_shows() { grep -m1 "^$1" "$TV_SCENARIO_DIR/client.txt" || tv_fail "the client shows no $1"; }

scenario_install_then_the_registered_uninstall_command() {
  tv_prefix
  seed_earlier_release
  install_quietly 'C:\tv\tvsetup.exe'
  listed_programs | grep -qx '.*|||Lexor Version 2018 03 16 B' ||
    tv_fail "Wine's uninstaller does not list the release: $(listed_programs)"
  tv_assert_eq 'old-server' "$(tv_reg_value "$VERSIONS_KEY\\20180316" ServerDefault)" "carried server"

  # What the client leaves over time: a cache it keeps, hidden files, logs.
  local dir
  dir=$(tv_c "$DIR")
  mkdir -p "$dir/.cache/views" "$dir/manual/english/notes"
  echo kept >"$dir/.cache/views/session"
  echo gone >"$dir/.profile"
  echo gone >"$dir/manual/english/notes/.hidden"
  echo gone >"$dir/client.log"

  local command
  command=$(tv_reg_value "$ENTRY_KEY" UninstallString)
  tv_assert_eq "\"$DIR\\tvsetup.exe\" /uninstall" "$command" "UninstallString"
  tv_drive <<EOF
start '$command'
expect-box "Uninstall Complete" "$UNINSTALLED_TEXT"
expect-buttons 1
screenshot uninstalled
answer-box 1
expect-exit 0
EOF
  # The running uninstaller cannot delete itself; the cache and what holds it stay.
  tv_assert_eq ". .cache .cache/views .cache/views/session tvsetup.exe" \
    "$(cd "$dir" && find . | LC_ALL=C sort | sed 's|^\./||' | tr '\n' ' ' | sed 's/ $//')" \
    "what stays of the install directory"
  tv_path_is_missing "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "the shortcut stays"
  if tv_reg_query "$ENTRY_KEY" >/dev/null; then tv_fail "the uninstall entry stays"; fi
  if tv_reg_query "$VERSIONS_KEY\\20180316" >/dev/null; then tv_fail "the version key stays"; fi
  tv_reg_query "$VERSIONS_KEY\\20170101" >/dev/null || tv_fail "the earlier release went"
  tv_reg_query "$VERSIONS_KEY\\Servers" >/dev/null || tv_fail "Servers went"
  if listed_programs | grep -q 'Lexor Version'; then tv_fail "Wine's uninstaller still lists the release"; fi
}

scenario_customized_client_shows_its_server_from_the_shortcut() {
  tv_prefix
  "$TV_TVPACK" customize "$(tv_c 'C:\tv\tvsetup.exe')" --server lexor.example.net --lock 1 \
    --doc 'http://docs.example.net/lexor/' >/dev/null
  install_quietly 'C:\tv\tvsetup-custom.exe'
  tv_assert_eq '0x1' "$(tv_reg_value "$VERSIONS_KEY\\20180316" ServerLock)" ServerLock
  tv_assert_eq 'lexor.example.net' "$(tv_reg_value "$VERSIONS_KEY\\20180316" ServerDefault)" ServerDefault
  open_shortcut_and_shoot client-customized
  tv_assert_eq 'ServerDefault: lexor.example.net' "$(client_shows 'ServerDefault: ')" "the client's server"
  tv_assert_eq 'ServerLock: 1' "$(client_shows 'ServerLock: ')" "the client's lock"
  tv_assert_eq 'DocPath: http://docs.example.net/lexor/' "$(client_shows 'DocPath: ')" "the client's documentation"
}

tv_main "$@"
