#!/usr/bin/env bash
# tvsetup.exe as deployment engines run it: a quiet installation and the
# registered silent uninstall with no message box, the complete uninstall
# entry, the run log in the temporary folder, an uninstaller copy that could
# not be written (exit 1), and runs on a window station nobody can see, where
# no message box may wait.
source "$(dirname "$0")/lib.sh"

DIR='C:\Program Files\Tavrine'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
HIDDEN_RUN="$TV_WIN32_BUILD/hidden_run.exe"

# The Linux path of "Lexor Setup.log" in the prefix's temporary folder (%TEMP%).
log_file() {
  local temp
  temp=$(tv_wine cmd /c 'echo %TEMP%' | tr -d '\r')
  [ -n "$temp" ] || tv_fail "no %TEMP% in the prefix"
  printf '%s/Lexor Setup.log\n' "$(tv_c "$temp")"
}

# The log's lines as text, without CRs; a copy stays beside the scenario.
log_text() {
  local log
  log=$(log_file)
  tv_path_is_file "$log" "no log at $log"
  cp "$log" "$TV_SCENARIO_DIR/Lexor Setup.log"
  tr -d '\r' <"$log"
}

expect_log_line() {
  grep -qxF -- "$1" <<<"$2" || tv_fail "the log lacks the line: $1"
}

# Runs a command line on an invisible window station; prints hidden_run's output.
hidden() {
  local seconds=$1
  shift
  wine "$HIDDEN_RUN" "$seconds" "$@" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

scenario_quiet_install_then_the_stored_quiet_uninstall_shows_nothing() {
  tv_prefix
  tv_install_quietly
  if grep '^BOX ' "$TV_DRIVE_OUT"; then tv_fail "a message box was shown"; fi
  local quiet_command
  quiet_command=$(tv_reg_value "$UNINSTALL_KEY" QuietUninstallString)
  tv_assert_eq "\"$DIR\\tvsetup.exe\" /uninstall /q" "$quiet_command" QuietUninstallString
  # The stored command, run as the engine runs it: no box, exit 0.
  tv_drive <<EOF
start '$quiet_command'
expect-exit 0 60
EOF
  if grep '^BOX ' "$TV_DRIVE_OUT"; then tv_fail "the silent uninstall showed a message box"; fi
  tv_stop_wine
  if tv_reg_query "$UNINSTALL_KEY" >/dev/null; then tv_fail "the uninstall entry stays"; fi
  if tv_reg_query 'HKLM\Software\Tavrine\Corvelle\2.0\20180316' >/dev/null; then
    tv_fail "the version key stays"
  fi
  tv_path_is_missing "$(tv_c "$DIR\\TVMGR.exe")" "the client stays"
  tv_path_is_missing "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "the shortcut stays"
  local log
  log=$(log_text)
  expect_log_line 'keys removed: uninstall entry Lexor' "$log"
  expect_log_line 'silent uninstall: completion message not shown' "$log"
  grep -qF "command line: \"$DIR\\tvsetup.exe\" /uninstall /q" <<<"$log" ||
    tv_fail "no header for the uninstall run"
  tv_assert_eq 'exit code 0' "$(tail -n1 <<<"$log")" "the log's last line"
}

# The values deployment engines and the installed-programs list read, as an
# administrator sees them with reg query; the four first ones unchanged.
scenario_the_uninstall_entry_is_complete() {
  tv_prefix
  tv_install_quietly
  tv_reg_query "$UNINSTALL_KEY" >"$TV_SCENARIO_DIR/entry.txt"
  local payload_bytes=0 f size_kib
  while IFS= read -r -d '' f; do
    payload_bytes=$((payload_bytes + $(stat -c %s "$f")))
  done < <(find "$(tv_c "$DIR")" -type f ! -name tvsetup.exe -print0)
  size_kib=$(( (payload_bytes + $(stat -c %s "$TV_SETUP") + 1023) / 1024 ))
  local expected
  expected=$(cat <<EOF

HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor
    DisplayName    REG_SZ    Lexor Version 2018 03 16 B
    DisplayIcon    REG_SZ    $DIR\\tvmgr.exe
    UninstallString    REG_SZ    "$DIR\\tvsetup.exe" /uninstall
    InstallLocation    REG_SZ    $DIR
    DisplayVersion    REG_SZ    2018.03.16.B
    Publisher    REG_SZ    Tavrine
    EstimatedSize    REG_DWORD    $(printf '0x%x' "$size_kib")
    NoModify    REG_DWORD    0x1
    NoRepair    REG_DWORD    0x1
    QuietUninstallString    REG_SZ    "$DIR\\tvsetup.exe" /uninstall /q
EOF
)
  # reg query lists values by name; the order they are written in is checked natively.
  tv_assert_eq "$(sort <<<"$expected")" "$(sed '${/^$/d}' "$TV_SCENARIO_DIR/entry.txt" | sort)" \
    "the uninstall entry"
}

# The log of a quiet installation: a header, the steps, the exit code last.
scenario_the_log_tells_the_steps_and_ends_with_the_exit_code() {
  tv_prefix
  tv_install_quietly
  local log
  log=$(log_text)
  grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Tavrine Lexor Installer - 2018 03 16 B, command line: C:\\tv\\tvsetup\.exe /q$' <<<"$log" ||
    tv_fail "no header line"
  local line
  for line in "install directory: $DIR" "directory: $DIR is there" 'previous installation: none' \
    'registration: registered (0)' "shortcut: C:\\users\\All Users\\Desktop\\Lexor Client.lnk to $DIR\\TVMGR.exe"; do
    expect_log_line "$line" "$log"
  done
  grep -qE '^verify: the archive is whole \([0-9]+ bytes\)$' <<<"$log" || tv_fail "no verify line"
  grep -qE "^uninstaller copy: written whole \\($(stat -c %s "$TV_SETUP") bytes\\)\$" <<<"$log" ||
    tv_fail "no uninstaller copy line"
  grep -qE '^files written: [1-9][0-9]*$' <<<"$log" || tv_fail "no files line"
  tv_assert_eq 'exit code 0' "$(tail -n1 <<<"$log")" "the log's last line"
  iconv -f UTF-8 -t UTF-8 <"$(log_file)" >/dev/null || tv_fail "the log is not UTF-8"
}

# A log that has grown past 4 MiB is moved aside and a new one begins.
scenario_a_log_past_4_mib_is_moved_aside() {
  tv_prefix
  local log old
  log=$(log_file)
  old="$(dirname "$log")/Lexor Setup.old.log"
  mkdir -p "$(dirname "$log")"
  head -c 4194304 /dev/zero | tr '\0' 'x' >"$log"
  tv_install_quietly
  tv_stop_wine
  tv_assert_eq 4194304 "$(stat -c %s "$old")" "the size of the log moved aside"
  [ "$(stat -c %s "$log")" -lt 65536 ] || tv_fail "the new log did not start afresh"
  tv_assert_eq 'exit code 0' "$(log_text | tail -n1)" "the new log's last line"
}

# A log that cannot be written (a folder stands where the file belongs)
# changes nothing: the installation runs and ends as it would.
scenario_a_log_that_cannot_be_written_changes_nothing() {
  tv_prefix
  local log
  log=$(log_file)
  mkdir -p "$log"
  tv_install_quietly
  if grep '^BOX ' "$TV_DRIVE_OUT"; then tv_fail "a message box was shown"; fi
  tv_stop_wine
  tv_path_is_file "$(tv_c "$DIR\\TVMGR.exe")" "the client was not installed"
  [ -d "$log" ] && [ -z "$(ls -A "$log")" ] || tv_fail "something was written in place of the log"
  tv_path_is_missing "$(dirname "$log")/Lexor Setup.old.log" "the folder was moved aside"
}

# A directory named tvsetup.exe in the install folder: the copy cannot be
# created. The run goes on to its end, but reports exit 1, and the log says why.
scenario_a_failed_uninstaller_copy_ends_with_exit_1() {
  tv_prefix
  mkdir -p "$(tv_c "$DIR\\tvsetup.exe")"
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /q'
expect-box "Error opening file" "$UNINSTALLER_OPEN_TEXT$DIR\\\\tvsetup.exe" 1
expect-exit 1 60
EOF
  tv_stop_wine
  tv_path_is_file "$(tv_c "$DIR\\TVMGR.exe")" "the run did not go on to the payload"
  tv_reg_query "$UNINSTALL_KEY" >/dev/null || tv_fail "the release was not registered"
  local log
  log=$(log_text)
  grep -qE '^uninstaller copy: not written: C:\\Program Files\\Tavrine\\tvsetup\.exe cannot be created, error [0-9]+$' <<<"$log" ||
    tv_fail "the log does not say why"
  tv_assert_eq 'exit code 1' "$(tail -n1 <<<"$log")" "the log's last line"
}

# Without the all-users desktop the shortcut cannot be saved: the run ends as
# it would with it (no box, exit 0), and the log says the shortcut is missing.
scenario_a_shortcut_not_written_is_logged_and_changes_nothing() {
  tv_prefix
  rm -rf "$(tv_c 'C:\users\All Users\Desktop')"
  tv_install_quietly
  if grep '^BOX ' "$TV_DRIVE_OUT"; then tv_fail "a message box was shown"; fi
  local log
  log=$(log_text)
  expect_log_line "shortcut: not written: C:\\users\\All Users\\Desktop\\Lexor Client.lnk to $DIR\\TVMGR.exe, error 3" "$log"
  tv_assert_eq 'exit code 0' "$(tail -n1 <<<"$log")" "the log's last line"
}

# The launcher's station is the one a SYSTEM job has: not visible.
scenario_the_hidden_station_is_invisible() {
  tv_prefix
  local rc=0
  wine "$HIDDEN_RUN" --flags || rc=$?
  tv_assert_eq 11 "$rc" "the flags on the test's own station"
  rc=0
  hidden 30 "$(tv_winpath "$HIDDEN_RUN") --flags" || rc=$?
  tv_assert_eq 10 "$rc" "the flags on the hidden station"
}

# Nobody at the screen: a quiet installation over a newer release ends by
# itself with exit 2 and its message in the log.
scenario_invisible_station_quiet_install_over_a_newer_release_exits_2() {
  tv_prefix
  tv_seed_reg <<<'[HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20190101]'
  local out rc=0
  out=$(hidden 60 'C:\tv\tvsetup.exe /q') || rc=$?
  tv_assert_eq "EXIT 2" "$out" "the hidden run"
  tv_assert_eq 2 "$rc" "the launcher's exit code"
  local log
  log=$(log_text)
  expect_log_line "message \"Newer Version\": $NEWER_TEXT" "$log"
  expect_log_line 'answer: OK (not shown: the window station is not visible)' "$log"
  tv_assert_eq 'exit code 2' "$(tail -n1 <<<"$log")" "the log's last line"
}

# A plain /uninstall (the UninstallString engines often run) ends by itself.
scenario_invisible_station_plain_uninstall_exits_0() {
  tv_prefix
  tv_install_quietly
  local out rc=0
  out=$(hidden 60 "\"$DIR\\tvsetup.exe\" /uninstall") || rc=$?
  tv_assert_eq "EXIT 0" "$out" "the hidden run"
  tv_stop_wine
  if tv_reg_query "$UNINSTALL_KEY" >/dev/null; then tv_fail "the uninstall entry stays"; fi
  local log
  log=$(log_text)
  expect_log_line 'message "Uninstall Complete": The Lexor system has been uninstalled from the system.' "$log"
  expect_log_line 'answer: OK (not shown: the window station is not visible)' "$log"
  tv_assert_eq 'exit code 0' "$(tail -n1 <<<"$log")" "the log's last line"
}

tv_main "$@"
