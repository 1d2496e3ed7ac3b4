#!/usr/bin/env bash
# The customization page of the real tvsetup.exe: its controls and their
# initial state, the check boxes and radio buttons, the refusals of Next that
# keep the page open, and how the page ends.
source "$(dirname "$0")/lib.sh"

scenario_initial_state() {
  tv_prefix
  tv_drive <<'EOF2'
start 'C:\tv\tvsetup.exe /custom'
wait-window CustomBox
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
  tv_drive <<'EOF2'
start 'C:\tv\tvsetup.exe /custom'
wait-window CustomBox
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
# A second click on the checked radio button changes nothing.
click CustomBox 101
sleep 300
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
  tv_drive <<'EOF2'
start 'C:\tv\tvsetup.exe /custom'
wait-window CustomBox
click CustomBox 3
expect-box "Customization Required" "You must select a customization before pressing the NEXT-> button.  If you do not wish to customize the install program then choose CANCEL instead." 1
expect-buttons 1
check CustomBox 11
click CustomBox 3
expect-box "Bad Documentation Path" "You have selected to change the documentation path yet have not provided a new path specification.  You must enter the path to locate the documentation in the window provided." 1
# Both boxes ticked and both fields empty: only the documentation path is refused.
check CustomBox 10
click CustomBox 3
expect-box "Bad Documentation Path" "You have selected to change the documentation path yet have not provided a new path specification.  You must enter the path to locate the documentation in the window provided." 1
expect-no-box
uncheck CustomBox 11
click CustomBox 3
expect-box "Bad Server Name" "Server name or IP address must be provided when setting the default server." 1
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
  tv_drive <<'EOF2'
start 'C:\tv\tvsetup.exe /custom'
wait-window CustomBox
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
  tv_drive <<'EOF2'
start 'C:\tv\tvsetup-custom.exe /custom'
expect-box "Can't cutomize" "This install program has already been customized and may not be used to create another customized version.  Please obtain a non-customized copy from https://www.tavrine.com/release in order to be able to create a customized install file." 1
expect-exit 4
EOF2
  if grep '^WINDOW ' "$TV_DRIVE_OUT"; then tv_fail "a page opened after the refusal"; fi
}

# --- a customized copy installs quietly with its settings -------------------

VERSION_KEY='HKLM\Software\Tavrine\Corvelle\2.0\20180316'

# Makes the copy with tvpack (its bytes equal the page's) and installs it with
# /q, in the scenario's prefix.
install_customized_copy() {
  "$TV_TVPACK" customize "$(tv_c 'C:\tv\tvsetup.exe')" "$@" >/dev/null
  tv_drive <<'EOF2'
start 'C:\tv\tvsetup-custom.exe /q'
expect-exit 0 90
EOF2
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

scenario_copy_with_lock_0_installs_server_only() {
  tv_prefix
  install_customized_copy --server srv01 --lock 0
  tv_assert_eq '-|srv01|-' "$(block_settings)" "settings of the version key"
}

scenario_copy_with_lock_1_installs_lock_and_server() {
  tv_prefix
  install_customized_copy --server srv01 --lock 1
  tv_assert_eq '0x1|srv01|-' "$(block_settings)" "settings of the version key"
}

scenario_copy_with_lock_2_and_documentation_installs_all_three() {
  tv_prefix
  install_customized_copy --server 10.1.2.3 --lock 2 --doc '\\host\docs'
  tv_assert_eq '0x2|10.1.2.3|\\host\docs' "$(block_settings)" "settings of the version key"
}

scenario_copy_with_documentation_only_installs_doc_path() {
  tv_prefix
  install_customized_copy --doc 'http://docs.example/lexor/'
  tv_assert_eq '-|-|http://docs.example/lexor/' "$(block_settings)" "settings of the version key"
}

# An earlier release whose settings the installation carries over first.
seed_carried_settings() {
  local reg="$TV_SCENARIO_DIR/earlier.reg"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"serverlock"=dword:00000002\r\n"serverdefault"="old-server"\r\n"docpath"="C:\\\\old-docs"\r\n' \
    'HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20170101' >"$reg"
  tv_regedit "$reg"
}

# Lock 0 deletes the carried lock; a copy without a documentation path deletes
# the carried one.
scenario_copy_with_lock_0_over_carried_settings() {
  tv_prefix
  seed_carried_settings
  install_customized_copy --server srv01 --lock 0
  tv_assert_eq '-|srv01|-' "$(block_settings)" "settings of the version key"
}

# A copy that names no server leaves the carried lock and server alone.
scenario_documentation_only_copy_keeps_the_carried_server() {
  tv_prefix
  seed_carried_settings
  install_customized_copy --doc '\\host\docs'
  tv_assert_eq '0x2|old-server|\\host\docs' "$(block_settings)" "settings of the version key"
}

tv_main "$@"
