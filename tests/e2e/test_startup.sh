#!/usr/bin/env bash
# Start-up of the real tvsetup.exe: the first page for each option, its title
# and place, how each start ends, and the refusal of a customized copy.
source "$(dirname "$0")/lib.sh"

# The page rectangle: 500 x 400 centred on the full-screen area, as "X Y".
expected_page_origin() {
  local cx cy
  read -r cx cy < <(tv_metrics)
  echo "$((cx / 2 - 250)) $((cy / 2 - 200))"
}

# Turns the image at $1 into a customized copy: the block's mode byte, a
# server name and an empty documentation path over the marker.
customize_image() {
  perl -0777 -pi -e '
    my $size = length;
    my $at = index($_, "0123456789SERVERNAMEHEREXXXXXX");
    die "no customization block\n" if $at < 0;
    my $patch = "\x01lexor.example\0\0";
    substr($_, $at, length $patch) = $patch;
    die "the image changed size\n" if length != $size;' "$1"
}

scenario_plain_start_shows_licence_page() {
  tv_prefix
  local x y
  read -r x y < <(expected_page_origin)
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
expect-title LicenseBox "Tavrine Lexor Installer - 2018 03 16 B"
expect-rect LicenseBox $x $y 500 400
expect-no-window LocationBox
expect-no-box
screenshot licence
close LicenseBox
expect-exit 0
EOF
}

scenario_custom_shows_customization_page_without_prompt() {
  tv_prefix
  local x y
  read -r x y < <(expected_page_origin)
  tv_drive <<EOF
$(tv_script_custom_page)
expect-title CustomBox "Tavrine Lexor Installer - Customization"
expect-rect CustomBox $x $y 500 400
expect-no-window LicenseBox
expect-no-box
screenshot custom
close CustomBox
expect-exit 0
EOF
}

scenario_uninstall_with_nothing_registered_ends_quietly() {
  tv_prefix
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /uninstall'
expect-exit 0
EOF
  if grep -E '^(WINDOW|BOX) ' "$TV_DRIVE_OUT"; then tv_fail "/uninstall showed a window"; fi
  if tv_reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor' >/dev/null; then
    tv_fail "an uninstall entry appeared"
  fi
}

scenario_customized_copy_refuses_custom() {
  tv_prefix
  customize_image "$(tv_c 'C:\tv\tvsetup.exe')"
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /custom'
expect-box "Can't cutomize" "$CUSTOM_REFUSAL_TEXT"
expect-buttons 1
expect-icon error
screenshot refusal
answer-box 1
expect-exit 4
EOF
  if grep '^WINDOW ' "$TV_DRIVE_OUT"; then tv_fail "a page opened after the refusal"; fi
}

# --- the administrator prompt, in the test build that is never an administrator

# The prompt for the option $1, answered $2 (6 YES, 7 NO); the script's rest on stdin.
prompt_and_answer() {
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe $1'
expect-box "$ADMIN_TITLE" "$ADMIN_TEXT"
expect-buttons 6 7
expect-icon error
answer-box $2
$(cat)
EOF
}

expect_nothing_installed() {
  if [ -e "$(tv_c 'C:\Program Files\Tavrine')" ]; then tv_fail "an installation was written"; fi
  if tv_reg_query 'HKLM\Software\Tavrine' >/dev/null; then tv_fail "a Tavrine key appeared"; fi
}

scenario_not_admin_no_at_the_prompt_ends_every_asking_option() {
  tv_prefix "$TV_SETUP_NOT_ADMIN"
  local option
  for option in '' '/nocheck' '/q' '/quiet' '/uninstall'; do
    tv_log "option: '$option'"
    prompt_and_answer "$option" 7 <<<'expect-exit 0'
    if grep '^WINDOW ' "$TV_DRIVE_OUT"; then tv_fail "a page opened after NO ($option)"; fi
  done
  expect_nothing_installed
}

scenario_not_admin_yes_at_the_prompt_goes_on() {
  tv_prefix "$TV_SETUP_NOT_ADMIN"
  prompt_and_answer '' 6 <<'EOF'
wait-window LicenseBox
close LicenseBox
expect-exit 0
EOF
  prompt_and_answer '/nocheck' 6 <<'EOF'
wait-window LicenseBox
close LicenseBox
expect-exit 0
EOF
  expect_nothing_installed
  prompt_and_answer '/q' 6 <<<'expect-exit 0 60'
  cmp "$TV_SETUP_NOT_ADMIN" "$(tv_c 'C:\Program Files\Tavrine\tvsetup.exe')" ||
    tv_fail "the quiet installation did not write the uninstaller"
  prompt_and_answer '/uninstall' 6 <<EOF
expect-box "Uninstall Complete" "$UNINSTALLED_TEXT" 1
expect-exit 0
EOF
  if [ -e "$(tv_c 'C:\Program Files\Tavrine\TVMGR.exe')" ]; then tv_fail "the uninstall did not run"; fi
}

scenario_not_admin_custom_is_never_asked() {
  tv_prefix "$TV_SETUP_NOT_ADMIN"
  tv_drive <<EOF
$(tv_script_custom_page)
expect-no-box
close CustomBox
expect-exit 0
EOF
}

tv_main "$@"
