#!/usr/bin/env bash
# The uninstaller of the real tvsetup.exe: what /uninstall removes and what it
# leaves, its silent ends, its exit codes, and the places it refuses to empty.
source "$(dirname "$0")/lib.sh"

FIXTURE="$TV_ROOT/tests/fixtures/uninstall/installed.reg"
ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
VERSIONS_KEY='HKLM\Software\Tavrine\Corvelle\2.0'

# An installed tree as the installation leaves it, with what the client added,
# the desktop shortcut beside another one, and the registry of one release.
plant_installation() {
  local dir
  dir=$(tv_c 'C:\Program Files\Tavrine')
  mkdir -p "$dir/doc/img" "$dir/.cache/deep"
  cp "$TV_SETUP" "$dir/tvsetup.exe"
  echo client >"$dir/TVMGR.exe"
  echo profile >"$dir/.profile"
  echo index >"$dir/doc/index.html"
  echo profile >"$dir/doc/.profile"
  echo png >"$dir/doc/img/logo.png"
  echo log >"$dir/client.log"
  echo cache >"$dir/.cache/session"
  echo cache >"$dir/.cache/deep/entry"
  local desktop
  desktop=$(tv_c 'C:\users\All Users\Desktop')
  echo shortcut >"$desktop/Lexor Client.lnk"
  echo other >"$desktop/Other.lnk"
  tv_regedit "$FIXTURE"
}

# Sets InstallLocation to a text given as it appears in a .reg file.
set_install_location() {
  printf '[%s]\n"InstallLocation"="%s"\n' \
    'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor' "$1" | tv_seed_reg
}

# Every entry under a directory, links not followed, with the hash of each
# file; the run log in the temporary folder, which every run appends to, aside.
listing() {
  local not_log=(! -path './users/*/Temp/Lexor Setup.log' ! -path './users/*/Temp/Lexor Setup.old.log')
  (cd "$1" && find . "${not_log[@]}" -printf '%y %p %l\n' | LC_ALL=C sort &&
    find . -type f "${not_log[@]}" -print0 | LC_ALL=C sort -z | xargs -0 -r sha1sum)
}

registry_state() {
  tv_reg_export 'HKLM\Software\Tavrine' "$TV_SCENARIO_DIR/$1.tavrine.reg"
  tv_reg_export "$ENTRY_KEY" "$TV_SCENARIO_DIR/$1.entry.reg" || echo none >"$TV_SCENARIO_DIR/$1.entry.reg"
  cat "$TV_SCENARIO_DIR/$1.tavrine.reg" "$TV_SCENARIO_DIR/$1.entry.reg"
}

expect_key() {
  tv_reg_query "$1" >/dev/null || tv_fail "$1 is missing"
}

expect_no_key() {
  if tv_reg_query "$1" >/dev/null; then tv_fail "$1 is still there"; fi
}

# Started from its own copy in the install directory, as the uninstall entry
# starts it: the running uninstaller cannot delete itself, so it stays with
# the directory, and the uninstall still completes.
scenario_removes_the_installation_and_a_second_run_changes_nothing() {
  tv_prefix
  plant_installation
  tv_drive <<EOF
start '"C:\Program Files\Tavrine\tvsetup.exe" /uninstall'
expect-box "Uninstall Complete" "$COMPLETION_TEXT"
expect-buttons 1
screenshot completion
answer-box 1
expect-exit 0
EOF
  local dir
  dir=$(tv_c 'C:\Program Files\Tavrine')
  tv_assert_eq ". .cache .cache/deep .cache/deep/entry .cache/session tvsetup.exe" \
    "$(cd "$dir" && find . | LC_ALL=C sort | sed 's|^\./||' | tr '\n' ' ' | sed 's/ $//')" \
    "what stays of the install directory"
  tv_path_is_missing "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "the shortcut stays"
  tv_path_exists "$(tv_c 'C:\users\All Users\Desktop\Other.lnk')" "another shortcut went"
  expect_no_key "$ENTRY_KEY"
  expect_no_key "$VERSIONS_KEY\\20180316"
  expect_key "$VERSIONS_KEY\\20170101"
  expect_key "$VERSIONS_KEY\\Servers"
  expect_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Other'

  local before after
  before=$(listing "$(tv_c 'C:\')")
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /uninstall'
expect-exit 0
EOF
  after=$(listing "$(tv_c 'C:\')")
  tv_assert_eq "$before" "$after" "drive C: after a second run"
  if grep -E '^(WINDOW|BOX) ' "$TV_DRIVE_OUT"; then tv_fail "the second run showed something"; fi
}

# The install directory was deleted by hand: nothing else is touched, nothing
# is shown, and the exit code says the product is still registered.
scenario_install_directory_deleted_by_hand() {
  tv_prefix
  plant_installation
  rm -rf "$(tv_c 'C:\Program Files\Tavrine')"
  local before
  before=$(registry_state before)
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /uninstall'
expect-exit 3
EOF
  if grep -E '^(WINDOW|BOX) ' "$TV_DRIVE_OUT"; then tv_fail "the uninstall showed something"; fi
  tv_path_exists "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "the shortcut went"
  tv_assert_eq "$before" "$(registry_state after)" "the registry"
}

# Places that are not an installation: the Windows directory, a drive root,
# Program Files, a path that climbs out of the installation. Nothing on the
# drive changes and the user is told which folder was refused. Each scenario
# makes its own prefix first.
refuse() {
  local location=$1 shown=$2
  plant_installation
  set_install_location "$location"
  local before_files before_registry
  before_files=$(listing "$(tv_c 'C:\')")
  before_registry=$(registry_state before)
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /uninstall'
expect-box "Uninstall" "The Lexor software cannot be uninstalled from \"$shown\" because that folder is not a Lexor installation folder. Nothing has been removed."
expect-buttons 1
screenshot refusal
answer-box 1
expect-exit 3
EOF
  tv_assert_eq "$before_files" "$(listing "$(tv_c 'C:\')")" "drive C:"
  tv_assert_eq "$before_registry" "$(registry_state after)" "the registry"
}

scenario_refuses_the_windows_directory() { tv_prefix; refuse 'C:\\windows' 'C:\\windows'; }
scenario_refuses_inside_the_windows_directory() {
  tv_prefix
  refuse 'C:\\windows\\system32' 'C:\\windows\\system32'
}
scenario_refuses_a_drive_root() { tv_prefix; refuse 'C:\\' 'C:\\'; }
scenario_refuses_program_files() { tv_prefix; refuse 'C:\\Program Files' 'C:\\Program Files'; }
scenario_refuses_a_climb_out_of_the_tree() {
  tv_prefix
  refuse 'C:\\Program Files\\Tavrine\\..\\..\\users' 'C:\\Program Files\\Tavrine\\..\\..\\users'
}
scenario_refuses_a_relative_path() { tv_prefix; refuse 'Tavrine' 'Tavrine'; }
scenario_refuses_the_users_folder() { tv_prefix; refuse 'C:\\users' 'C:\\users'; }
# Known to the uninstaller only through the shell's folder list.
scenario_refuses_program_data() { tv_prefix; refuse 'C:\\ProgramData' 'C:\\ProgramData'; }
scenario_refuses_public_documents() {
  tv_prefix
  refuse 'C:\\users\\Public\\Documents' 'C:\\users\\Public\\Documents'
}

# A directory link inside the installed tree to precious files elsewhere: the
# files it points at stay untouched. Wine lists a Unix directory link as a
# directory reparse point but will not delete the link itself while its target
# holds files, so under Wine the link stays with the folders that hold it;
# Windows removes a junction or directory link opened this way. (Wine shows a
# Unix link to a file as a plain file and deletes its target; Windows file
# links are reparse points, so that case is tested natively only.)
scenario_a_directory_link_in_the_tree_is_not_followed() {
  tv_prefix
  plant_installation
  local precious tree
  precious=$(tv_c 'C:\Precious')
  tree=$(tv_c 'C:\Program Files\Tavrine')
  mkdir -p "$precious/sub"
  echo a >"$precious/a.doc"
  echo b >"$precious/sub/b.doc"
  ln -s "$precious" "$tree/doc/linked"
  local before
  before=$(listing "$precious")
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /uninstall'
expect-box "Uninstall Complete" "$COMPLETION_TEXT" 1
expect-exit 0
EOF
  tv_assert_eq "$before" "$(listing "$precious")" "the folder the link pointed at"
  tv_assert_eq ". .cache .cache/deep .cache/deep/entry .cache/session doc doc/linked" \
    "$(cd "$tree" && find . | LC_ALL=C sort | sed 's|^\./||' | tr '\n' ' ' | sed 's/ $//')" \
    "what stays of the install directory"
}

# An uninstall entry whose InstallLocation is empty names nothing to remove:
# the uninstall ends at once, silently, and changes nothing.
scenario_empty_install_location_changes_nothing() {
  tv_prefix
  plant_installation
  set_install_location ''
  local before_files before_registry
  before_files=$(listing "$(tv_c 'C:\')")
  before_registry=$(registry_state before)
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /uninstall'
expect-exit 0
EOF
  if grep -E '^(WINDOW|BOX) ' "$TV_DRIVE_OUT"; then tv_fail "the uninstall showed something"; fi
  tv_assert_eq "$before_files" "$(listing "$(tv_c 'C:\')")" "drive C:"
  tv_assert_eq "$before_registry" "$(registry_state after)" "the registry"
}

# A version key that holds a sub-key cannot be deleted: the files and the
# shortcut go, then the uninstall ends silently with the entry still there.
scenario_version_key_with_a_sub_key_keeps_the_entry() {
  tv_prefix
  plant_installation
  tv_seed_reg <<'EOF'
[HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20180316\Profiles]
"Note"="kept"
EOF
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /uninstall'
expect-exit 3
EOF
  if grep -E '^(WINDOW|BOX) ' "$TV_DRIVE_OUT"; then tv_fail "the uninstall showed something"; fi
  tv_path_is_missing "$(tv_c 'C:\Program Files\Tavrine\TVMGR.exe')" "the installed files stay"
  tv_path_is_missing "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "the shortcut stays"
  expect_key "$VERSIONS_KEY\\20180316\\Profiles"
  expect_key "$ENTRY_KEY"
}

# The client still running from the install directory holds its image open:
# that file stays with its folder, and the rest of the uninstall completes.
scenario_a_running_client_stays_and_the_rest_completes() {
  tv_prefix
  plant_installation
  local dir
  dir=$(tv_c 'C:\Program Files\Tavrine')
  cp "$TV_WIN32_BUILD/TVMGR.exe" "$dir/TVMGR.exe"
  # The client's window up, it is left running while the uninstall runs.
  tv_drive <<EOF
start 'C:\windows\command\start.exe /unix "$dir/TVMGR.exe"'
expect-exit 0
adopt LexorClient
detach
start 'C:\tv\tvsetup.exe /uninstall'
expect-box "Uninstall Complete" "$COMPLETION_TEXT" 1
expect-exit 0
EOF
  tv_path_exists "$dir/TVMGR.exe" "the running client was deleted"
  tv_path_is_missing "$dir/client.log" "a file beside the client stays"
  tv_path_is_missing "$dir/doc" "the documentation stays"
  expect_no_key "$ENTRY_KEY"
  expect_no_key "$VERSIONS_KEY\\20180316"
  tv_drive <<'EOF'
adopt LexorClient
close LexorClient
expect-exit 0
EOF
}

tv_main "$@"
