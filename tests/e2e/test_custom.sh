#!/usr/bin/env bash
# The customization page of the real tvsetup.exe: its controls and their
# initial state, the check boxes and radio buttons, the refusals of Next that
# keep the page open, and how the page ends.
source "$(dirname "$0")/lib.sh"

scenario_initial_state() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
expect-checked CustomBox 10 0
expect-checked CustomBox 11 0
expect-checked CustomBox 100 1
expect-checked CustomBox 101 0
expect-checked CustomBox 102 0
expect-enabled CustomBox 10 1
expect-enabled CustomBox 11 1
expect-enabled CustomBox 100 0
expect-enabled CustomBox 101 0
expect-enabled CustomBox 102 0
expect-enabled CustomBox 2 1
expect-enabled CustomBox 3 1
screenshot custom-initial
dump
close CustomBox
expect-exit 0
EOF2
  # Every control in creation order; the labels and fields share id 1 and
  # start disabled.
  tv_assert_eq 'id=10 class="Button" text="Default Lexor server to use" visible=1 enabled=1
id=1 class="Static" text="Default Server name or IP address:" visible=1 enabled=0
id=1 class="Edit" text="" visible=1 enabled=0
id=100 class="Button" text="Allow contents of server field to be changed" visible=1 enabled=0
id=101 class="Button" text="Display server field but lock its contents" visible=1 enabled=0
id=102 class="Button" text="Hide server field" visible=1 enabled=0
id=11 class="Button" text="Documentation Path" visible=1 enabled=1
id=1 class="Static" text="URL or absolute path to documentation files:" visible=1 enabled=0
id=1 class="Edit" text="" visible=1 enabled=0
id=2 class="Button" text="Cancel" visible=1 enabled=1
id=3 class="Button" text="Next >" visible=1 enabled=1' \
    "$(sed -n 's/^DUMP   control //p' "$TV_DRIVE_OUT")" "the page's controls"
}

# The enabled flags of the four controls with id 1 (server label and field,
# documentation label and field), one line per dump of the last driver run.
shared_id_enabled() {
  awk '/^CMD dump/ { if (line != "") print line; line = ""; n = 1; next }
       n && /^DUMP   control id=1 / { match($0, /enabled=[01]/); line = line (line == "" ? "" : " ") substr($0, RSTART + 8, 1) }
       END { if (line != "") print line }' "$TV_DRIVE_OUT"
}

scenario_boxes_and_radio_buttons() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
expect-enabled CustomBox 100 1
expect-enabled CustomBox 101 1
expect-enabled CustomBox 102 1
dump
check CustomBox 102
expect-checked CustomBox 100 0
expect-checked CustomBox 102 1
check CustomBox 101
expect-checked CustomBox 101 1
expect-checked CustomBox 102 0
# A second click on the checked radio button changes nothing (send-click
# returns once the page has handled it).
send-click CustomBox 101
expect-checked CustomBox 101 1
expect-checked CustomBox 100 0
expect-checked CustomBox 102 0
screenshot custom-server-ticked
# Unticking keeps the chosen radio button; the group is disabled again.
uncheck CustomBox 10
expect-checked CustomBox 101 1
expect-enabled CustomBox 100 0
expect-enabled CustomBox 101 0
expect-enabled CustomBox 102 0
check CustomBox 11
dump
uncheck CustomBox 11
dump
check CustomBox 10
expect-checked CustomBox 101 1
expect-enabled CustomBox 101 1
close CustomBox
expect-exit 0
EOF2
  tv_assert_eq '1 1 0 0
0 0 1 1
0 0 0 0' "$(shared_id_enabled)" "enabled labels and fields after each dump"
}

scenario_refusals_keep_the_page_open() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
click CustomBox 3
expect-box "Customization Required" "$CUSTOMIZATION_REQUIRED_TEXT" 1
expect-buttons 1
check CustomBox 11
click CustomBox 3
expect-box "Bad Documentation Path" "$NO_DOC_PATH_TEXT" 1
# Both boxes ticked and both fields empty: only the documentation path is refused.
check CustomBox 10
click CustomBox 3
expect-box "Bad Documentation Path" "$NO_DOC_PATH_TEXT" 1
expect-no-box
uncheck CustomBox 11
click CustomBox 3
expect-box "Bad Server Name" "$NO_SERVER_TEXT" 1
expect-no-box
expect-enabled CustomBox 3 1
expect-enabled CustomBox 2 1
expect-checked CustomBox 10 1
click CustomBox 2
expect-exit 0
EOF2
  if [ -e "$(tv_c 'C:\tv\tvsetup-custom.exe')" ]; then tv_fail "a refused Next wrote a copy"; fi
}

scenario_cancel_ends_with_0() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
click CustomBox 2
expect-exit 0
EOF2
  if [ -e "$(tv_c 'C:\tv\tvsetup-custom.exe')" ]; then tv_fail "Cancel wrote a copy"; fi
}

# A copy made by tvpack is refused by /custom like any customized installer.
scenario_tvpack_copy_refuses_custom() {
  tv_prefix
  "$TV_TVPACK" customize "$(tv_c 'C:\tv\tvsetup.exe')" --server srv01 --lock 1 >/dev/null
  tv_drive <<EOF2
start 'C:\tv\tvsetup-custom.exe /custom'
expect-box "Can't cutomize" "$CUSTOM_REFUSAL_TEXT" 1
expect-exit 4
EOF2
  if grep '^WINDOW ' "$TV_DRIVE_OUT"; then tv_fail "a page opened after the refusal"; fi
}

# Started as "C:\dl files\x\setup.bin" /custom (a folder with a blank, a name
# without .exe), the page copies the running image itself, not a file the
# command line would name if it were parsed (up to a "/", ".exe" appended):
# the copy is written beside it as setup.bin-custom.exe, the same bytes
# tvpack writes from that image.
scenario_copy_of_an_image_started_under_another_name_is_made_from_that_image() {
  tv_prefix
  mkdir -p "$(tv_c 'C:\dl files\x')"
  cp "$TV_SETUP" "$(tv_c 'C:\dl files\x\setup.bin')"
  printf 'not the installer' >"$(tv_c 'C:\dl files\x\setup.bin.exe')"
  printf 'not the installer' >"$(tv_c 'C:\dl files.exe')"
  tv_drive <<'EOF2'
start '"C:\dl files\x\setup.bin" /custom'
wait-window CustomBox
check CustomBox 10
set-text CustomBox 1#2 'srv01'
click CustomBox 3
expect-box "Completed" "Customized output file C:\\dl files\\x\\setup.bin-custom.exe has now been created. Copy this file to the location you need." 1
expect-exit 0
EOF2
  "$TV_TVPACK" customize "$TV_SETUP" --server srv01 --lock 0 -o "$TV_SCENARIO_DIR/tvpack.exe" >/dev/null
  cmp "$TV_SCENARIO_DIR/tvpack.exe" "$(tv_c 'C:\dl files\x\setup.bin-custom.exe')" ||
    tv_fail "the copy is not the running image customized"
}

# --- a customized copy installs quietly with its settings -------------------

VERSION_KEY='HKLM\Software\Tavrine\Corvelle\2.0\20180316'

# Makes the copy with tvpack (its bytes equal the page's) and installs it with
# /q, in the scenario's prefix.
install_customized_copy() {
  "$TV_TVPACK" customize "$(tv_c 'C:\tv\tvsetup.exe')" "$@" >/dev/null
  tv_install_quietly 'C:\tv\tvsetup-custom.exe' 90
  [ -f "$(tv_c 'C:\Program Files\Tavrine\tvmgr.exe')" ] || [ -f "$(tv_c 'C:\Program Files\Tavrine\TVMGR.exe')" ] ||
    tv_fail "the client was not installed"
}

# "ServerLock ServerDefault DocPath" as reg query shows them, "-" when absent.
block_settings() {
  local name out=()
  for name in ServerLock ServerDefault DocPath; do
    out+=("$(tv_reg_value "$VERSION_KEY" "$name" || echo -)")
  done
  printf '%s|%s|%s\n' "${out[@]}"
}

# An earlier release whose settings the installation carries over first.
seed_carried_settings() {
  tv_seed_reg <<'EOF'
[HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20170101]
"serverlock"=dword:00000002
"serverdefault"="old-server"
"docpath"="C:\\old-docs"
EOF
}

# One case a line: the registry before (fresh, or carried: an earlier release
# with lock 2, "old-server" and "C:\old-docs"), tvpack customize's options, and
# "ServerLock|ServerDefault|DocPath" of the new version key ("-" when absent).
# Lock 0 deletes a carried lock; a copy without a documentation path deletes the
# carried one; a copy that names no server leaves the carried lock and server.
COPY_CASES='
fresh   --server srv01 --lock 0                    -|srv01|-
fresh   --server srv01 --lock 1                    0x1|srv01|-
fresh   --server 10.1.2.3 --lock 2 --doc \\host\docs  0x2|10.1.2.3|\\host\docs
fresh   --doc http://docs.example/lexor/           -|-|http://docs.example/lexor/
carried --server srv01 --lock 0                    -|srv01|-
carried --doc \\host\docs                           0x2|old-server|\\host\docs
'

scenario_customized_copies_install_their_settings() {
  local registry options expected words line lines
  # Read whole first: wine may read the standard input of the loop.
  mapfile -t lines <<<"$COPY_CASES"
  for line in "${lines[@]}"; do
    read -r -a words <<<"$line"
    ((${#words[@]})) || continue
    registry=${words[0]}
    expected=${words[-1]}
    options=("${words[@]:1:${#words[@]}-2}")
    tv_log "case: $registry ${options[*]}"
    tv_stop_wine
    tv_prefix
    [ "$registry" == fresh ] || seed_carried_settings
    install_customized_copy "${options[@]}"
    tv_assert_eq "$expected" "$(block_settings)" "settings of the version key after ${options[*]}"
  done
}

tv_main "$@"
