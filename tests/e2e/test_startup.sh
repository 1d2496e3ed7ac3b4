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
start 'C:\tv\tvsetup.exe /custom'
wait-window CustomBox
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
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /custom'
expect-box "Can't cutomize" "This install program has already been customized and may not be used to create another customized version.  Please obtain a non-customized copy from https://www.tavrine.com/release in order to be able to create a customized install file."
expect-buttons 1
screenshot refusal
answer-box 1
expect-exit 4
EOF
  if grep '^WINDOW ' "$TV_DRIVE_OUT"; then tv_fail "a page opened after the refusal"; fi
}

tv_main "$@"
