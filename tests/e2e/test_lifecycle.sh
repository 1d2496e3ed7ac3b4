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
  local reg="$TV_SCENARIO_DIR/earlier.reg"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"serverdefault"="old-server"\r\n\r\n[%s]\r\n' \
    'HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20170101' \
    'HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\Servers' >"$reg"
  tv_regedit "$reg"
}

install_quietly() {
  tv_drive <<EOF
start '$1 /q'
expect-exit 0 120
EOF
}

# Wine's own "Add/Remove Programs" program, a reader we did not write.
listed_programs() { wine uninstaller --list 2>/dev/null | tr -d '\r'; }

# Opens the desktop shortcut as Explorer would and waits for the client's window.
open_shortcut_and_shoot() {
  local name=$1 i
  wine start /unix "$(tv_c 'C:\users\All Users\Desktop')/Lexor Client.lnk" &
  for i in $(seq 100); do
    xwininfo -display "$DISPLAY" -root -tree 2>/dev/null | grep -q '"Lexor Client"' && break
    sleep 0.1
  done
  xwininfo -display "$DISPLAY" -root -tree | grep -q '"Lexor Client"' ||
    tv_fail "the shortcut did not open the client"
  sleep 0.5
  import -display "$DISPLAY" -window root "$TV_SCENARIO_DIR/$name.png"
  wineserver -k 2>/dev/null || true
  wait
  wineserver -p
}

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
expect-box "Uninstall Complete" "The Lexor system has been uninstalled from the system."
expect-buttons 1
screenshot uninstalled
answer-box 1
expect-exit 0
EOF
  # The running uninstaller cannot delete itself; the cache and what holds it stay.
  tv_assert_eq ". .cache .cache/views .cache/views/session tvsetup.exe" \
    "$(cd "$dir" && find . | LC_ALL=C sort | sed 's|^\./||' | tr '\n' ' ' | sed 's/ $//')" \
    "what stays of the install directory"
  [ ! -e "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" ] || tv_fail "the shortcut stays"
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
}

tv_main "$@"
