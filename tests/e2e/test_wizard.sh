#!/usr/bin/env bash
# The wizard of the real tvsetup.exe: the licence page and its accept rule,
# the location page with Back, its refusals, and an installation started from
# the Install button, up to the completion message and the exit code.
source "$(dirname "$0")/lib.sh"

LICENSE_TEXT='This software will not be installed unless the software\nlicense is agreed to by checking off the `I agree` box\nat the bottom of the page.'
BLANK_TEXT='The installation directory must not be blank and should represent the location you wish to install the Lexor system on this station.'
SYSTEM_TEXT='You are not permitted to install into a system directory.'
NO_DIRECTORY_TEXT='The directory specified for installation could not be created. Check the path you specified and ensure that it contains a driveletter and full path to the location you wish to install in'
ERRORS_TEXT='Errors have occured during the installation process.  The Lexor software has not been correctly installed.  Please correct the issues and try again'
COMPLETE_TEXT='The Lexor system has been installed, click on the desktop icon to begin using it.'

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
sleep 300
expect-enabled LicenseBox 3 1
expect-no-window LocationBox
click LicenseBox 2
expect-exit 0
EOF
}

scenario_back_rebuilds_the_licence_page() {
  tv_prefix
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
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
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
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
  [ -f "$(tv_c 'C:\Program Files\Tavrine\TVMGR.exe')" ] || tv_fail "the client was not installed"
  [ -f "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" ] || tv_fail "no shortcut"
}

scenario_cancel_and_close_end_with_zero() {
  tv_prefix
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
close LicenseBox
expect-exit 0
EOF
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
click LocationBox 2
expect-exit 0
EOF
  [ ! -e "$(tv_c 'C:\Program Files\Tavrine')" ] || tv_fail "something was installed"
}

scenario_directory_text_past_the_field_limit_is_refused() {
  tv_prefix
  # WM_SETTEXT passes the field's limit; the run refuses the directory whole
  # instead of cutting it.
  local long="C:\\$(printf 'd%.0s' $(seq 98))"
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
set-text LocationBox 1 '$long'
click LocationBox 3
expect-box "Installation Error" "$NO_DIRECTORY_TEXT" 1
expect-buttons 1
expect-box "Installation Errors" "$ERRORS_TEXT" 1
expect-exit 1
EOF
  [ ! -e "$(tv_c "$long")" ] || tv_fail "the directory was created"
  [ ! -e "$(tv_c "${long%d}")" ] || tv_fail "a cut directory was created"
}

tv_main "$@"
