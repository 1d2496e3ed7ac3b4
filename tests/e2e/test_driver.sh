#!/usr/bin/env bash
# The harness itself: driver.exe against its own demo window, whose answers
# are known, so a scenario that passes means what it says and one that should
# fail does fail.
source "$(dirname "$0")/lib.sh"

demo_start() { printf "start '\"%s\" --demo'\nwait-window DriverDemo\n" "$(tv_winpath "$TV_DRIVER")"; }

scenario_commands_read_and_drive_controls() {
  tv_prefix
  tv_drive <<EOF
$(demo_start)
expect-title DriverDemo "Driver demo"
expect-rect DriverDemo 10 10 300 200
expect-checked DriverDemo 101 0
check DriverDemo 101
expect-checked DriverDemo 101 1
uncheck DriverDemo 0x65
expect-checked DriverDemo 101 0
expect-text DriverDemo 102 'start'
set-text DriverDemo 102 "a \"quoted\" \\\\ line"
expect-text DriverDemo 102 'a "quoted" \\ line'
list-count DriverDemo 103 3
list-item DriverDemo 103 2 three
expect-enabled DriverDemo 104 1
expect-enabled DriverDemo 105 0
wait-enabled DriverDemo 104 1
wait-enabled DriverDemo 105 0 1
wait-checked DriverDemo 101 0
send-click DriverDemo 101
expect-checked DriverDemo 101 1
send-click DriverDemo 101
expect-visible DriverDemo 104 1
expect-text DriverDemo 106#1 first
expect-text DriverDemo 106#2 second
click DriverDemo 104
expect-box "Demo question" "Go on?\nSecond line" 6
expect-buttons 6 7
expect-icon question
expect-text DriverDemo 102 yes
click DriverDemo 104
expect-box * *
answer-box 7
expect-text DriverDemo 102 no
expect-no-box
screenshot demo
close DriverDemo
expect-exit 7
EOF
  tv_assert_eq 'BOX title="Demo question" text="Go on?\nSecond line" buttons="6:&Yes,7:&No" icon="question"' \
    "$(grep -m1 '^BOX ' "$TV_DRIVE_OUT")" "first box line"
  tv_assert_eq 'EXIT 7' "$(tv_drive_line EXIT)" "exit line"
  tv_assert_eq '1024x768' "$(identify -format '%wx%h' demo.png)" "screenshot size"
  # A real capture holds the page, its controls and the black root: many colours.
  local colours
  colours=$(identify -format '%k' demo.png)
  ((colours > 8)) || tv_fail "the screenshot has only $colours colours"
}

# Runs a script that must fail: the driver's code and its FAIL line.
expect_failure() {
  local code=$1 reason=$2 rc=0
  tv_drive "${@:3}" || rc=$?
  tv_assert_eq "$code" "$rc" "driver exit code"
  grep -q -- "^FAIL.*$reason" "$TV_DRIVE_OUT" || tv_fail "no FAIL line with '$reason'"
}

scenario_unmet_expectations_fail_and_end_the_program() {
  tv_prefix
  expect_failure 1 'title differs' <<<"$(demo_start)
expect-title DriverDemo Other"
  grep -qx '  expected: "Other"' "$TV_DRIVE_OUT" || tv_fail "no expected line"
  grep -qx 'NOTE the program was still running and has been terminated' "$TV_DRIVE_OUT" ||
    tv_fail "the demo was left running"
  expect_failure 1 'checked: expected 1, got 0' <<<"$(demo_start)
expect-checked DriverDemo 101 1"
  expect_failure 1 'item text differs' <<<"$(demo_start)
list-item DriverDemo 103 0 two"
  expect_failure 1 'no control 999' <<<"$(demo_start)
click DriverDemo 999"
  expect_failure 1 'no control 106#3' <<<"$(demo_start)
expect-text DriverDemo 106#3 third"
  expect_failure 1 'no visible LicenseBox window' <<<"$(demo_start)
wait-window LicenseBox 0.3"
  expect_failure 1 'the program did not end' <<<"$(demo_start)
expect-exit 7 0.3"
  expect_failure 1 'exit code: expected 0, got 7' <<<"$(demo_start)
close DriverDemo
expect-exit 0"
  expect_failure 1 'box text differs' <<<"$(demo_start)
click DriverDemo 104
expect-box \"Demo question\" \"Go on?\" 6"
  expect_failure 1 'unexpected message box "Demo question"' <<<"$(demo_start)
click DriverDemo 104
wait-window \"#32770\"
kill"
  expect_failure 1 'the script ended while the program was running' <<<"$(demo_start)"
  # A wait that names no time of its own (here 10 s by default) is held to
  # the global timeout.
  expect_failure 3 'global timeout' --timeout 1 <<<"$(demo_start)
wait-window NeverShownClass"
  expect_failure 1 'enabled stayed 0' <<<"$(demo_start)
wait-enabled DriverDemo 105 1 0.3"
  expect_failure 1 'checked stayed 0' <<<"$(demo_start)
wait-checked DriverDemo 101 1 0.3"
  expect_failure 1 'a visible DriverDemo window is still there' <<<"$(demo_start)
wait-gone DriverDemo 0.3"
  expect_failure 1 'box icon differs' <<<"$(demo_start)
click DriverDemo 104
expect-box \"Demo question\" *
expect-icon error"
  # The icon list: a box with another icon, and a box it does not name.
  printf 'error\tDemo question\n' >wrong-icon.txt
  expect_failure 1 'the box "Demo question" shows the icon question, not error' \
    --icons "$(tv_winpath wrong-icon.txt)" <<<"$(demo_start)
click DriverDemo 104
expect-box \"Demo question\" * 6"
  printf 'error\tSomething else\n' >other-title.txt
  expect_failure 1 'no icon is listed for the box "Demo question"' \
    --icons "$(tv_winpath other-title.txt)" <<<"$(demo_start)
click DriverDemo 104
expect-box \"Demo question\" * 6"
}

# A wait the script names outlasts --timeout: the global timeout grows with
# it, so a caller asking for a long wait is never cut off at the default.
scenario_named_waits_extend_the_global_timeout() {
  tv_prefix
  tv_drive --timeout 1 <<<"$(demo_start)
sleep 1500
wait-no-window NeverShownClass 1
close DriverDemo
expect-exit 7 2"
  tv_assert_eq 'EXIT 7' "$(tv_drive_line EXIT)" "exit line"
}

# detach leaves the program running: a later script adopts it again. (The
# demo is started through start.exe, as a shortcut's target would be: one the
# driver starts itself shares the driver's console.)
scenario_a_detached_program_runs_on() {
  tv_prefix
  tv_drive <<EOF
start 'C:\windows\command\start.exe /unix "$TV_DRIVER" --demo'
expect-exit 0
adopt DriverDemo
detach
EOF
  tv_drive <<'EOF'
adopt DriverDemo 5
close DriverDemo
expect-exit 7
EOF
  tv_assert_eq 'EXIT 7' "$(tv_drive_line EXIT)" "exit line"
}

scenario_bad_scripts_run_nothing() {
  tv_prefix
  expect_failure 2 'unknown command' <<<"$(demo_start)
frobnicate DriverDemo"
  expect_failure 2 'wrong number of arguments' <<<"$(demo_start)
expect-rect DriverDemo 1 2 3"
  expect_failure 2 'unterminated quote' <<<"$(demo_start)
expect-title DriverDemo \"Driver demo"
  if grep -q '^STARTED' "$TV_SCENARIO_DIR"/drive-*.out; then tv_fail "a bad script started a program"; fi
}

tv_main "$@"
