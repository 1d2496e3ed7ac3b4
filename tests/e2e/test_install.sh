#!/usr/bin/env bash
# Installations by the real tvsetup.exe: quiet mode end to end (files byte for
# byte, the uninstaller copy, the registry, the shortcut), a reinstall, the
# no-check mode, a newer release present, and failures with their exit codes.
source "$(dirname "$0")/lib.sh"

DIR='C:\Program Files\Tavrine'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'

quiet_install() { tv_install_quietly; }

# No page may ever have been visible, and no message box shown.
expect_no_page_seen() {
  if grep -E '^WINDOW class="(LicenseBox|LocationBox)"' "$TV_DRIVE_OUT"; then
    tv_fail "a page was visible"
  fi
  if grep '^BOX ' "$TV_DRIVE_OUT"; then tv_fail "a message box was shown"; fi
}

# The installed tree is the tree the build packed, byte for byte (not read
# back through the installer's own walk), plus the uninstaller copy, which is
# the installer's image itself.
expect_installed_tree() {
  local installed
  installed=$(tv_c "$DIR")
  diff -r --exclude=tvsetup.exe "$(tv_payload_source)" "$installed" >&2 ||
    tv_fail "the installed tree differs from the packed tree"
  cmp "$TV_SETUP" "$installed/tvsetup.exe" || tv_fail "the uninstaller is not the installer's image"
}

expect_registered() {
  tv_assert_eq 'Lexor Version 2018 03 16 B' "$(tv_reg_value "$UNINSTALL_KEY" DisplayName)" DisplayName
  tv_assert_eq "$DIR\\tvmgr.exe" "$(tv_reg_value "$UNINSTALL_KEY" DisplayIcon)" DisplayIcon
  tv_assert_eq "\"$DIR\\tvsetup.exe\" /uninstall" "$(tv_reg_value "$UNINSTALL_KEY" UninstallString)" \
    UninstallString
  tv_assert_eq "$DIR" "$(tv_reg_value "$UNINSTALL_KEY" InstallLocation)" InstallLocation
  tv_reg_query 'HKLM\Software\Tavrine\Corvelle\2.0\20180316' >/dev/null ||
    tv_fail "no version key"
  tv_reg_query 'HKLM\Software\Tavrine\Corvelle\2.0\Servers' >/dev/null || tv_fail "no Servers key"
}

# Target, working directory and description of the desktop shortcut.
expect_shortcut() {
  local link info
  link=$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')
  tv_path_is_file "$link" "no desktop shortcut"
  info=$(lnkinfo "$link" | tr -d '\r')
  printf '%s\n' "$info" >"$TV_SCENARIO_DIR/lnkinfo.txt"
  lnk_field() { printf '%s\n' "$info" | sed -n "s/^[[:space:]]*$1[[:space:]]*: //p" | head -n1; }
  tv_assert_eq 'Shortcut to tvmgr.exe' "$(lnk_field 'Description')" description
  tv_assert_eq "$DIR" "$(lnk_field 'Working directory')" "working directory"
  tv_assert_eq "$DIR\\TVMGR.exe" "$(lnk_field 'Local path')" target
}

# The uninstaller copy is the running module's image whatever the command
# line. Read out of the command line (the path in quotes, ".exe" appended when
# it does not end so; or, unquoted in quiet mode, up to the first "/") it
# would name a decoy: C:\dl files\x\setup.bin.exe for the quoted image
# setup.bin, C:\dl files.exe for the unquoted path with a "/". (Wine puts
# quotes around an unquoted program path that holds a blank, so the second
# case differs only on Windows; natively both are tested.)
scenario_uninstaller_is_the_module_image_whatever_the_command_line() {
  tv_prefix
  mkdir -p "$(tv_c 'C:\dl files\x')"
  cp "$TV_SETUP" "$(tv_c 'C:\dl files\x\tvsetup.exe')"
  cp "$TV_SETUP" "$(tv_c 'C:\dl files\x\setup.bin')"
  cp "$TV_DRIVER" "$(tv_c 'C:\dl files.exe')"
  cp "$TV_DRIVER" "$(tv_c 'C:\dl files\x\setup.bin.exe')"
  local line
  for line in '"C:\dl files\x\setup.bin" /quiet' 'C:\dl files/x\tvsetup.exe /q'; do
    tv_log "command line: $line"
    rm -f "$(tv_c "$DIR")/tvsetup.exe"
    tv_drive <<EOF
start '$line'
expect-exit 0 60
EOF
    expect_no_page_seen
    cmp "$TV_SETUP" "$(tv_c "$DIR")/tvsetup.exe" || tv_fail "the uninstaller is not the module's image"
  done
}

scenario_quiet_installs_everything_unseen() {
  tv_prefix
  quiet_install
  expect_no_page_seen
  tv_stop_wine
  expect_installed_tree
  expect_registered
  expect_shortcut
}

# An installation from the Install button that stops at the completion
# message for a screenshot named $2; $1 is the option.
interactive_install() {
  tv_drive <<EOF
$(tv_script_location_page "$1")
click LocationBox 3
expect-box "Installation Complete" "$COMPLETE_TEXT"
screenshot $2
click "#32770" 1
expect-exit 0
EOF
}

# The pixels of the status-line band of the location page in screenshot $1,
# as a digest; fails when the band holds no dark pixel (nothing drawn).
status_band() {
  local cx cy x y band
  read -r cx cy < <(tv_metrics)
  x=$((cx / 2 - 250 + 20)) y=$((cy / 2 - 200 + 252))
  band="$TV_SCENARIO_DIR/$1-band.png"
  /usr/bin/convert "$TV_SCENARIO_DIR/$1.png" -crop "460x20+$x+$y" +repage "$band"
  [ "$(/usr/bin/convert "$band" -colorspace gray -format '%[fx:minima<0.3]' info:)" = 1 ] ||
    tv_fail "no status line in $1"
  /usr/bin/convert "$band" rgb:- | md5sum | cut -d' ' -f1
}

scenario_reinstall_upgrades_and_no_check_installs() {
  tv_prefix
  interactive_install '' installing
  # Over the first installation the status line says "Upgrading: ", and
  # with no check it says "Installing: " again.
  interactive_install '' upgrading
  interactive_install /nocheck installing-no-check
  local fresh upgrading no_check
  fresh=$(status_band installing)
  upgrading=$(status_band upgrading)
  no_check=$(status_band installing-no-check)
  tv_assert_eq "$fresh" "$no_check" "status line with no check"
  [ "$fresh" != "$upgrading" ] || tv_fail "the reinstall's status line did not change"
  tv_stop_wine
  expect_installed_tree
  expect_registered
  expect_shortcut
}

scenario_newer_release_stops_with_exit_2() {
  tv_prefix
  tv_seed_reg <<<'[HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0\20190101]'
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /q'
expect-box "Newer Version" "$NEWER_TEXT" 1
expect-exit 2
EOF
  tv_stop_wine
  cmp "$TV_SETUP" "$(tv_c "$DIR\\tvsetup.exe")" || tv_fail "no uninstaller copy"
  tv_path_is_missing "$(tv_c "$DIR\\TVMGR.exe")" "the payload was written"
  tv_path_is_missing "$(tv_c "$DIR\\manual")" "the payload was written"
  if tv_reg_query "$UNINSTALL_KEY" >/dev/null; then tv_fail "registered over a newer release"; fi
}

scenario_corrupt_archive_writes_nothing_and_exits_1() {
  tv_prefix
  perl -0777 -pi -e 's/Lexor client sample documentation tree/Lexor client sample documentation Tree/ or die "no payload text\n"' \
    "$(tv_c 'C:\tv\tvsetup.exe')"
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /q'
expect-box "Install" "$CORRUPT_TEXT" 1
expect-box "Installation Errors" "$ERRORS_TEXT" 1
expect-exit 1
EOF
  tv_stop_wine
  tv_path_is_missing "$(tv_c "$DIR")" "the install directory was created"
  if tv_reg_query 'HKLM\Software\Tavrine' >/dev/null; then tv_fail "something was registered"; fi
}

scenario_unwritable_client_fails_with_its_error_and_exit_1() {
  tv_prefix
  # A directory where the client file belongs: creating the file fails.
  mkdir -p "$(tv_c "$DIR\\TVMGR.exe")"
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /q'
expect-box "Install Error" "Unable to create/write file: $DIR\\\\TVMGR.exe\nError 5, Installation aborted." 1
expect-box "Installation Errors" "$ERRORS_TEXT" 1
expect-exit 1
EOF
  tv_stop_wine
  tv_path_is_file "$(tv_c "$DIR\\manual\\readme.txt")" "the records before it were not kept"
  tv_path_is_missing "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" "a shortcut was made"
}

tv_main "$@"
