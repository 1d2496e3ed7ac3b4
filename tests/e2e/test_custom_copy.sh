#!/usr/bin/env bash
# The customized copy written by the real customization page: its bytes
# (the same as `tvpack customize` writes from the same installer), its name,
# its messages and exit codes, and the refusal of /custom in the copy.
# The fields are addressed as lib.sh's SERVER_FIELD and DOC_FIELD.
source "$(dirname "$0")/lib.sh"

# The offset of the customization block in the built installer.
block_offset() {
  perl -0777 -ne 'print index($_, "0123456789SERVERNAMEHEREXXXXXX")' "$TV_SETUP"
}

# The byte at the block's start (the mode byte) of a file, in decimal.
mode_byte() {
  perl -0777 -ne "print ord(substr(\$_, $(block_offset), 1))" "$1"
}

# The page's copy must equal what tvpack writes from the same installer.
expect_same_as_tvpack() {
  local page_copy
  page_copy=$(tv_c 'C:\tv\tvsetup-custom.exe')
  tv_path_is_file "$page_copy" "the page wrote no copy"
  "$TV_TVPACK" customize "$TV_SETUP" -o "$TV_SCENARIO_DIR/tvpack.exe" "$@" >/dev/null
  cmp "$TV_SCENARIO_DIR/tvpack.exe" "$page_copy" || tv_fail "the page's copy differs from tvpack's ($*)"
  cmp -s "$TV_SETUP" "$(tv_c 'C:\tv\tvsetup.exe')" || tv_fail "the installer itself changed"
}

scenario_documentation_only_gives_mode_10_whatever_the_radio() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
check CustomBox 102
uncheck CustomBox 10
check CustomBox 11
set-text CustomBox $DOC_FIELD '\\\\host\\docs'
click CustomBox 3
expect-box "Completed" "$COMPLETED" 1
expect-exit 0
EOF2
  expect_same_as_tvpack --doc '\\host\docs'
  tv_assert_eq 10 "$(mode_byte "$(tv_c 'C:\tv\tvsetup-custom.exe')")" "mode byte"
}

scenario_server_with_lock_2_then_the_copy_refuses_custom() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
check CustomBox 102
set-text CustomBox $SERVER_FIELD 'srv01'
click CustomBox 3
expect-box "Completed" "$COMPLETED"
expect-enabled CustomBox 3 0
expect-enabled CustomBox 2 0
screenshot custom-completed
answer-box 1
expect-exit 0
start 'C:\tv\tvsetup-custom.exe /custom'
expect-box "Can't cutomize" * 1
expect-exit 4
EOF2
  expect_same_as_tvpack --server srv01 --lock 2
  tv_assert_eq 2 "$(mode_byte "$(tv_c 'C:\tv\tvsetup-custom.exe')")" "mode byte"
}

scenario_server_typed_then_unticked_is_ignored() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
check CustomBox 101
set-text CustomBox $SERVER_FIELD 'srv01'
uncheck CustomBox 10
check CustomBox 11
set-text CustomBox $DOC_FIELD 'http://docs.example/lexor/'
click CustomBox 3
expect-box "Completed" "$COMPLETED" 1
expect-exit 0
EOF2
  expect_same_as_tvpack --doc 'http://docs.example/lexor/'
}

scenario_78_characters_accepted_79_refused() {
  tv_prefix
  local s78 s79 d78 d79
  s78=$(printf 's%.0s' {1..78}); s79="${s78}s"
  d78=$(printf 'd%.0s' {1..78}); d79="${d78}d"
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
check CustomBox 11
set-text CustomBox $SERVER_FIELD '$s79'
set-text CustomBox $DOC_FIELD '$d79'
click CustomBox 3
expect-box "Bad Documentation Path" "$DOC_TOO_LONG_TEXT" 1
set-text CustomBox $DOC_FIELD '$d78'
click CustomBox 3
expect-box "Bad Server Name" "$SERVER_TOO_LONG_TEXT" 1
expect-enabled CustomBox 3 1
set-text CustomBox $SERVER_FIELD '$s78'
click CustomBox 3
expect-box "Completed" "$COMPLETED" 1
expect-exit 0
EOF2
  expect_same_as_tvpack --server "$s78" --doc "$d78"
}

scenario_existing_copy_is_replaced() {
  tv_prefix
  head -c 100000 /dev/urandom >"$(tv_c 'C:\tv\tvsetup-custom.exe')"
  tv_drive <<EOF2
$(tv_script_custom_copy srv01)
EOF2
  expect_same_as_tvpack --server srv01
}

scenario_output_that_cannot_be_created_ends_with_4() {
  tv_prefix
  mkdir "$(tv_c 'C:\tv\tvsetup-custom.exe')"
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
set-text CustomBox $SERVER_FIELD 'srv01'
click CustomBox 3
expect-box "Error opening file" "$COPY_OPEN_TEXT" 1
expect-exit 4
EOF2
}

# An installer 252 characters deep makes a copy name of 260: refused, nothing written.
scenario_output_path_over_259_characters_is_refused() {
  tv_prefix
  local dir='C:' part
  part=$(printf 'd%.0s' {1..79})
  dir="$dir\\$part\\$part\\$part"              # 242 characters
  local image="$dir\\tvsetup1.exe"             # 255 characters
  mkdir -p "$(tv_c "$dir")"
  cp "$TV_SETUP" "$(tv_c "$image")"
  tv_drive <<EOF2
start '$image /custom'
wait-window CustomBox
check CustomBox 10
set-text CustomBox $SERVER_FIELD 'srv01'
click CustomBox 3
expect-box "Error Customizing" "The customized output file name ${dir//\\/\\\\}\\\\tvsetup1-custom.exe would be too long: it must be at most 259 characters. Move the install program to a folder with a shorter path." 1
expect-exit 4
EOF2
  if ls "$(tv_c "$dir")" | grep -q custom; then tv_fail "a copy was written"; fi
}

# The run log, "Lexor Setup.log" in the folder GetTempPathW names (%TMP%
# first), without CRs; a copy stays beside the scenario.
custom_run_log() {
  local temp log
  temp=$(tv_wine cmd /c 'echo %TMP%' | tr -d '\r')
  [ -n "$temp" ] || tv_fail "no %TMP% in the prefix"
  log="$(tv_c "$temp")/Lexor Setup.log"
  tv_path_is_file "$log" "no log at $log"
  cp "$log" "$TV_SCENARIO_DIR/Lexor Setup.log"
  tr -d '\r' <"$log"
}

expect_custom_log_line() {
  grep -qxF -- "$1" <<<"$2" || tv_fail "the log lacks the line: $1"
}

CUSTOM_LOG_HEADER='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Tavrine Lexor Installer - 2018 03 16 B, command line: C:\\tv\\tvsetup\.exe /custom$'

scenario_the_log_tells_where_the_copy_was_written() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_copy srv01)
EOF2
  local log
  log=$(custom_run_log)
  grep -qE "$CUSTOM_LOG_HEADER" <<<"$log" || tv_fail "no header line for /custom"
  expect_custom_log_line 'customized copy: written to C:\tv\tvsetup-custom.exe' "$log"
  expect_custom_log_line "message \"Completed\": ${COMPLETED//\\\\/\\}" "$log"
  tv_assert_eq 'exit code 0' "$(tail -n1 <<<"$log")" "the log's last line"
}

# A folder in place of the copy: the message, why the copy is missing and exit 4.
scenario_the_log_tells_why_no_copy_was_written() {
  tv_prefix
  mkdir "$(tv_c 'C:\tv\tvsetup-custom.exe')"
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
set-text CustomBox $SERVER_FIELD 'srv01'
click CustomBox 3
expect-box "Error opening file" * 1
expect-exit 4
EOF2
  local log
  log=$(custom_run_log)
  grep -qE "$CUSTOM_LOG_HEADER" <<<"$log" || tv_fail "no header line for /custom"
  expect_custom_log_line 'message "Error opening file": Unable to open C:\tv\tvsetup-custom.exe file for writing.  Check that you have permission to write into that location.' "$log"
  expect_custom_log_line 'answer: OK' "$log"
  grep -qE '^customized copy: not written: the copy cannot be created, error [1-9][0-9]*$' <<<"$log" ||
    tv_fail "the log does not say why"
  tv_assert_eq 'exit code 4' "$(tail -n1 <<<"$log")" "the log's last line"
}

tv_main "$@"
