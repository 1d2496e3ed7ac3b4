#!/usr/bin/env bash
# The lifecycle on 64-bit Windows, where nearly every user runs the 32-bit
# tvsetup.exe: a 64-bit Wine prefix (WINEARCH=win64, packages wine64 and
# wine32), its own template. The 32-bit process's keys land under
# HKLM\Software\Wow6432Node and nothing in the 64-bit view; both
# program-files folders and the 32-bit system directory are refused.
# A lane that cannot start fails: the template is made here, never skipped.
source "$(dirname "$0")/lib.sh"

export WINEARCH=win64
# The 32-bit groups' template is no use here: this group makes its own.
unset TV_E2E_TEMPLATE

DIR='C:\Program Files\Tavrine'
VIEW32='HKLM\Software\Wow6432Node'
ENTRY='Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
VERSIONS='Tavrine\Corvelle\2.0'

# The prefix really is 64-bit: its system has both program-files folders and
# a 32-bit system directory beside the 64-bit one.
expect_64_bit_prefix() {
  grep -q '^#arch=win64' "$WINEPREFIX/system.reg" || tv_fail "the prefix is not 64-bit"
  [ -d "$(tv_c 'C:\Program Files (x86)')" ] && [ -d "$(tv_c 'C:\windows\syswow64')" ] ||
    tv_fail "no WoW64 layout in the prefix"
}

# An earlier release with a carried setting, where a 32-bit installer left it.
seed_earlier_release() {
  wine reg add 'HKLM\Software\Tavrine\Corvelle\2.0\20170101' /v serverdefault /d old-server /f /reg:32 >/dev/null
  wine reg add 'HKLM\Software\Tavrine\Corvelle\2.0\Servers' /f /reg:32 >/dev/null
  reg64 "$VIEW32\\$VERSIONS\\20170101" >/dev/null || tv_fail "the seed is not in the 32-bit view"
}

# Everything in the 32-bit view, nothing of ours in the 64-bit one.
expect_keys_in_the_32_bit_view() {
  reg64 "$VIEW32\\$VERSIONS\\20180316" >/dev/null || tv_fail "no version key under Wow6432Node"
  reg64 "$VIEW32\\$ENTRY" >/dev/null || tv_fail "no uninstall entry under Wow6432Node"
  if reg64 'HKLM\Software\Tavrine' >/dev/null; then tv_fail "Tavrine in the 64-bit view"; fi
  if reg64 "HKLM\\Software\\$ENTRY" >/dev/null; then tv_fail "Lexor in the 64-bit view"; fi
}

# Debian's wine runs the 32-bit reg.exe, which sees the 32-bit view; each
# query here names its view: /reg:64 shows the machine's whole registry.
reg64() { tv_reg_query "$1" /reg:64; }
value64() {
  local out
  out=$(tv_reg_query "$1" /v "$2" /reg:64) || return 1
  printf '%s\n' "$out" | awk -v name="$2" '
    { sub(/^    /, "") }
    tolower(substr($0, 1, length(name) + 4)) == tolower(name "    ") {
      rest = substr($0, length(name) + 5); sub(/^[A-Z_]+    /, "", rest); print rest; exit }'
}

listed_programs() { wine uninstaller --list 2>/dev/null | tr -d '\r'; }

# The client, started as the shortcut starts it, shows the settings it reads
# from its release key (through the 32-bit view, as the installer wrote them).
expect_client_shows() {
  tv_drive <<EOF
start '"$DIR\\TVMGR.exe"'
wait-window LexorClient
screenshot $2
dump
kill
EOF
  grep -q "$1" "$TV_DRIVE_OUT" || tv_fail "the client does not show $1"
}

uninstall_by_the_stored_command() {
  local command
  command=$(value64 "$VIEW32\\$ENTRY" UninstallString)
  tv_assert_eq "\"$DIR\\tvsetup.exe\" /uninstall" "$command" UninstallString
  tv_drive <<EOF
start '$command'
expect-box "Uninstall Complete" "$UNINSTALLED_TEXT" 1
expect-exit 0
EOF
  if reg64 "$VIEW32\\$ENTRY" >/dev/null; then tv_fail "the uninstall entry stays"; fi
  if reg64 "$VIEW32\\$VERSIONS\\20180316" >/dev/null; then tv_fail "the version key stays"; fi
  tv_path_is_missing "$(tv_c "$DIR\\TVMGR.exe")" "the client stays"
  tv_path_is_missing "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "the shortcut stays"
}

# The wizard refuses both program-files folders and the 32-bit system
# directory, then installs over an earlier release; Wine's own uninstaller
# lists it; the client reads the carried setting; the stored command removes it.
scenario_wizard_install_carry_over_and_uninstall() {
  tv_prefix
  expect_64_bit_prefix
  seed_earlier_release
  local typed why script
  script=$(tv_script_location_page)
  while IFS='|' read -r typed why; do
    script+="
set-text LocationBox 1 '$typed'
click LocationBox 3
expect-box \"Invalid Path\" \"You are not permitted to install into \\\"${typed//\\/\\\\}\\\": ${!why}\" 1"
  done <<'EOF'
C:\Program Files|WHY_SYSTEM
C:\Program Files (x86)|WHY_SYSTEM
C:\windows\syswow64|WHY_SYSTEM
C:\windows\system32\Lexor|WHY_IN_WINDOWS
EOF
  script+="
screenshot location-64
set-text LocationBox 1 '$DIR\\'
click LocationBox 3
expect-box \"Installation Complete\" \"$COMPLETE_TEXT\" 1
expect-exit 0"
  tv_drive <<<"$script"
  tv_path_is_file "$(tv_c "$DIR\\TVMGR.exe")" "the client is not in the 64-bit Program Files"
  tv_path_is_missing "$(tv_c 'C:\Program Files (x86)\Tavrine')" "files went to Program Files (x86)"
  expect_keys_in_the_32_bit_view
  tv_assert_eq 'old-server' "$(value64 "$VIEW32\\$VERSIONS\\20180316" ServerDefault)" "carried server"
  listed_programs | grep -q 'Lexor Version 2018 03 16 B' ||
    tv_fail "Wine's uninstaller does not list the release: $(listed_programs)"
  expect_client_shows 'ServerDefault: old-server' client-carried
  uninstall_by_the_stored_command
  if listed_programs | grep -q 'Lexor Version'; then tv_fail "Wine's uninstaller still lists it"; fi
  reg64 "$VIEW32\\$VERSIONS\\20170101" >/dev/null || tv_fail "the earlier release went"
}

# A customized copy installs quietly; the client shows the chosen server.
scenario_customized_quiet_install_and_uninstall() {
  tv_prefix
  "$TV_TVPACK" customize "$(tv_c 'C:\tv\tvsetup.exe')" --server lexor.example.net --lock 1 \
    --doc 'http://docs.example.net/lexor/' >/dev/null
  tv_install_quietly 'C:\tv\tvsetup-custom.exe' 120
  if grep '^BOX ' "$TV_DRIVE_OUT"; then tv_fail "a quiet installation showed a box"; fi
  expect_keys_in_the_32_bit_view
  tv_assert_eq '0x1' "$(value64 "$VIEW32\\$VERSIONS\\20180316" ServerLock)" ServerLock
  tv_assert_eq 'lexor.example.net' "$(value64 "$VIEW32\\$VERSIONS\\20180316" ServerDefault)" ServerDefault
  expect_client_shows 'ServerDefault: lexor.example.net' client-customized
  uninstall_by_the_stored_command
}

tv_main "$@"
