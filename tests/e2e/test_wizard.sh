#!/usr/bin/env bash
# The wizard of the real tvsetup.exe: the licence page and its accept rule,
# the location page with Back, its refusals, and an installation started from
# the Install button, up to the completion message and the exit code.
source "$(dirname "$0")/lib.sh"


# The first line of the licence text the image carries.
first_licence_line() { head -n1 "$TV_ROOT/resources/licence.txt" | tr -d '\r'; }

scenario_licence_page_refuses_until_accepted() {
  tv_prefix
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
expect-title LicenseBox "Tavrine Lexor Installer - 2018 03 16 B"
list-count LicenseBox 1 78
list-item LicenseBox 1 0 "$(first_licence_line)"
list-item LicenseBox 1 1 ""
expect-checked LicenseBox 4 0
expect-enabled LicenseBox 3 1
screenshot licence
click LicenseBox 3
expect-box "License" "$LICENSE_TEXT"
expect-buttons 1
expect-enabled LicenseBox 3 0
screenshot licence-refused
click "#32770" 1
wait-gone "#32770"
wait-enabled LicenseBox 3 1
expect-no-window LocationBox
click LicenseBox 2
expect-exit 0
EOF
}

scenario_back_rebuilds_the_licence_page() {
  tv_prefix
  tv_drive <<EOF
$(tv_script_location_page)
wait-no-window LicenseBox
expect-title LocationBox "Tavrine Lexor Installer - 2018 03 16 B"
expect-text LocationBox 1 'C:\Program Files\Tavrine\'
set-text LocationBox 1 'D:\elsewhere'
click LocationBox 4
wait-window LicenseBox
wait-no-window LocationBox
expect-title LicenseBox "Tavrine Lexor Installer"
list-count LicenseBox 1 78
expect-checked LicenseBox 4 0
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
expect-title LocationBox "Tavrine Lexor Installer - 2018 03 16 B"
expect-text LocationBox 1 'C:\Program Files\Tavrine\'
close LocationBox
expect-exit 0
EOF
}

scenario_refusals_then_install_from_the_button() {
  tv_prefix
  tv_drive <<EOF
$(tv_script_location_page)
screenshot location
set-text LocationBox 1 ''
click LocationBox 3
expect-box "Invalid Path" "$BLANK_TEXT" 1
expect-buttons 1
expect-enabled LocationBox 3 1
expect-enabled LocationBox 4 1
set-text LocationBox 1 'c:\WINDOWS\'
click LocationBox 3
expect-box "Invalid Path" "$SYSTEM_TEXT" 1
expect-enabled LocationBox 2 1
set-text LocationBox 1 'C:\Program Files\Tavrine\'
click LocationBox 3
expect-box "Installation Complete" "$COMPLETE_TEXT"
expect-buttons 1
expect-enabled LocationBox 2 0
expect-enabled LocationBox 3 0
expect-enabled LocationBox 4 0
screenshot status
click "#32770" 1
expect-exit 0
EOF
  tv_path_is_file "$(tv_c 'C:\Program Files\Tavrine\TVMGR.exe')" "the client was not installed"
  tv_path_is_file "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "no shortcut"
}

scenario_cancel_and_close_end_with_zero() {
  tv_prefix
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
close LicenseBox
expect-exit 0
EOF
  tv_drive <<EOF
$(tv_script_location_page)
click LocationBox 2
expect-exit 0
EOF
  tv_path_is_missing "$(tv_c 'C:\Program Files\Tavrine')" "something was installed"
}

scenario_directory_text_past_the_field_limit_is_refused() {
  tv_prefix
  # WM_SETTEXT passes the field's limit; the run refuses the directory whole
  # instead of cutting it.
  local long="C:\\$(printf 'd%.0s' $(seq 98))"
  tv_drive <<EOF
$(tv_script_location_page)
set-text LocationBox 1 '$long'
click LocationBox 3
expect-box "Installation Error" "$NO_DIRECTORY_TEXT" 1
expect-buttons 1
expect-box "Installation Errors" "$ERRORS_TEXT" 1
expect-exit 1
EOF
  tv_path_is_missing "$(tv_c "$long")" "the directory was created"
  tv_path_is_missing "$(tv_c "${long%d}")" "a cut directory was created"
}

# Typing stops at the field's limit of 100 characters: the 101st and later
# keys are dropped, and what is there installs.
scenario_typing_stops_at_the_field_limit() {
  tv_prefix
  local typed="C:\\$(printf 'd%.0s' $(seq 120))"
  tv_drive <<EOF
$(tv_script_location_page)
set-text LocationBox 1 ''
type LocationBox 1 '$typed'
expect-text LocationBox 1 '${typed:0:100}'
close LocationBox
expect-exit 0
EOF
}

tv_main "$@"
