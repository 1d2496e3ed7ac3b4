#!/usr/bin/env bash
# The one location rule of the real tvsetup.exe, seen from both sides: the
# location page refuses every place the uninstaller would refuse to empty,
# with a message naming the folder, and every place it accepts is one its
# uninstaller removes. Links in parent folders are Unix symbolic links, which
# Wine resolves in GetFinalPathNameByHandleW as Windows resolves junctions.
source "$(dirname "$0")/lib.sh"

ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
COMPLETE_TEXT='The Lexor system has been installed, click on the desktop icon to begin using it.'
UNINSTALLED_TEXT='The Lexor system has been uninstalled from the system.'
OWN='Choose a folder of its own for the Lexor system.'
WHY_SYSTEM="it is a folder of the system or of its users. $OWN"
WHY_WINDOWS="it is the Windows directory. $OWN"
WHY_IN_WINDOWS="it is inside the Windows directory \"C:\windows\". $OWN"
WHY_ROOT='it is the root of a drive or share. Choose a folder of its own for the Lexor system.'
WHY_RELATIVE='it is not a full path. Type a drive letter and the whole path of a folder, such as C:\Lexor.'
WHY_UNCLEAR='Windows would read one of its names as another (".", "..", a name ending in a dot or a blank, or a character that a folder name cannot hold).'
WHY_LINK='it is a link to another folder. Choose a folder of its own for the Lexor system.'

# The profile folder's name in this prefix (the Unix user's).
wine_user() { basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public ! -name 'All Users' | head -n1)"; }

# Links as an administrator finds them on Windows: the old profile root, an
# alias of the Windows directory, a folder linked to the Documents folder.
make_links() {
  local c=$WINEPREFIX/drive_c
  ln -s users "$c/Documents and Settings"
  ln -s windows "$c/alias"
  mkdir -p "$c/Apps" "$c/users/$(wine_user)/Documents"
  ln -s "../users/$(wine_user)/Documents" "$c/Apps/Linked"
}

# Text for a double-quoted driver argument: backslashes and quotes escaped.
driver_text() { local t=${1//\\/\\\\}; printf '%s' "${t//\"/\\\"}"; }

# The location page's refusal of TYPED (one trailing separator removed), which
# leads to LEADS when not empty, for the reason WHY.
refusal() {
  local text="You are not permitted to install into \"$1\""
  [ -z "$2" ] || text+=", which leads to \"$2\""
  driver_text "$text: $3"
}

# Typed on the location page, each place is refused with its reason, and the
# page stays for another try; the last one installs.
scenario_location_page_refuses_what_the_uninstaller_would_refuse() {
  tv_prefix
  make_links
  local user
  user=$(wine_user)
  {
    cat <<'EOF'
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
EOF
    local typed leads why shot
    while IFS='|' read -r typed leads why shot; do
      [ -n "$typed" ] || continue
      typed=${typed//USER/$user} leads=${leads//USER/$user}
      printf "set-text LocationBox 1 '%s'\nclick LocationBox 3\n" "$typed"
      printf 'expect-box "Invalid Path" "%s"\n' "$(refusal "$typed" "$leads" "${!why}")"
      if [ -n "$shot" ]; then printf 'expect-buttons 1\nscreenshot %s\n' "$shot"; fi
      printf 'answer-box 1\nexpect-enabled LocationBox 3 1\n'
    done <<'EOF'
C:\Program Files||WHY_SYSTEM|refused-program-files
C:\windows\Lexor||WHY_IN_WINDOWS|
C:\windows\\||WHY_WINDOWS|
C:/windows/||WHY_WINDOWS|
C:\users\Public||WHY_SYSTEM|
C:\ProgramData\||WHY_SYSTEM|
C:\||WHY_ROOT|refused-root
Z:\||WHY_ROOT|
Lexor||WHY_RELATIVE|
C:\Apps\..\windows||WHY_UNCLEAR|refused-unclear
C:\Apps\Lexor.||WHY_UNCLEAR|
\\?\C:\Apps\Lexor||WHY_RELATIVE|
C:\Apps\Linked||WHY_LINK|refused-link
C:\alias\Lexor|C:\windows\Lexor|WHY_IN_WINDOWS|refused-through-a-link
C:\Documents and Settings\USER\Desktop|C:\users\USER\Desktop|WHY_SYSTEM|
EOF
    cat <<'EOF'
set-text LocationBox 1 'C:\Apps\Lexor~2'
click LocationBox 3
expect-box "Installation Complete" "The Lexor system has been installed, click on the desktop icon to begin using it." 1
expect-exit 0
EOF
  } | tv_drive
  tv_path_is_file "$(tv_c 'C:\Apps\Lexor~2\TVMGR.exe')" "Lexor~2 was not installed"
  tv_path_is_missing "$(tv_c 'C:\windows\Lexor')" "a refused place was created"
  tv_path_is_missing "$(tv_c 'C:\Apps\Lexor')" "a refused place was created"
  tv_assert_eq 'C:\Apps\Lexor~2' "$(tv_reg_value "$ENTRY_KEY" InstallLocation)" InstallLocation
}

# Sets InstallLocation to a Windows path (backslashes escaped for regedit).
set_install_location() {
  local reg="$TV_SCENARIO_DIR/location.reg"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"InstallLocation"="%s"\r\n' \
    'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor' \
    "${1//\\/\\\\}" >"$reg"
  tv_regedit "$reg"
}

# Every entry of drive C: with its size and time, links not followed (a
# removal or a rewrite shows; hashing the Windows directory would take long),
# without the run log, which every run appends to.
listing() {
  local not_log=(! -path './users/*/Temp/Lexor Setup.log' ! -path './users/*/Temp/Lexor Setup.old.log')
  (cd "$1" && find . "${not_log[@]}" -printf '%y %p %l %s %T@\n' | LC_ALL=C sort)
}

# The same places on both sides: an installation into each that the page
# accepts, removed by its registered command; each place the page refuses,
# registered by hand, refused by the uninstaller with drive C: untouched.
scenario_both_sides_decide_the_same() {
  tv_prefix
  make_links
  local user
  user=$(wine_user)
  mkdir -p "$(tv_c "C:\\users\\$user\\Desktop")"
  echo precious >"$(tv_c "C:\\users\\$user\\Desktop")/letter.txt"
  echo precious >"$(tv_c 'C:\windows')/victim.txt"
  local place verdict
  while IFS='|' read -r place verdict; do
    tv_log "== $place: $verdict"
    tv_drive <<EOF
start 'C:\tv\tvsetup.exe'
wait-window LicenseBox
check LicenseBox 4
click LicenseBox 3
wait-window LocationBox
set-text LocationBox 1 '$place'
click LocationBox 3
expect-box * * 1
$([ "$verdict" = accepted ] && echo 'expect-exit 0' || echo 'close LocationBox
expect-exit 0')
EOF
    local title
    title=$(grep -m1 '^BOX ' "$TV_DRIVE_OUT")
    if [ "$verdict" = accepted ]; then
      [[ $title == *'title="Installation Complete"'* ]] || tv_fail "$place was refused: $title"
      local command
      command=$(tv_reg_value "$ENTRY_KEY" UninstallString)
      tv_drive <<EOF
start '$command'
expect-box "Uninstall Complete" "$UNINSTALLED_TEXT" 1
expect-exit 0
EOF
      tv_path_is_missing "$(tv_c "$place")/TVMGR.exe" "$place was not emptied"
    else
      [[ $title == *'title="Invalid Path"'* ]] || tv_fail "$place was accepted: $title"
      tv_regedit "$TV_ROOT/tests/fixtures/uninstall/installed.reg"
      set_install_location "$place"
      local before
      before=$(listing "$(tv_c 'C:\')")
      tv_drive <<EOF
start 'C:\tv\tvsetup.exe /uninstall'
expect-box "Uninstall" "*" 1
expect-exit 3
EOF
      grep -qF "cannot be uninstalled from $(driver_text "\"$place\"")" "$TV_DRIVE_OUT" ||
        tv_fail "the refusal does not name $place"
      tv_assert_eq "$before" "$(listing "$(tv_c 'C:\')")" "drive C: after refusing $place"
      tv_reg_query "$ENTRY_KEY" >/dev/null || tv_fail "the entry went for $place"
    fi
  done <<EOF
C:\\Apps\\Lexor|accepted
C:\\Apps\\Lexor~2|accepted
C:\\Apps\\Linked\\Lexor|accepted
C:\\Program Files|refused
C:\\windows\\Lexor|refused
C:\\windows\\\\|refused
C:/windows/|refused
C:\\|refused
C:\\alias\\victim|refused
C:\\alias|refused
C:\\Apps\\Linked|refused
C:\\Documents and Settings\\$user\\Desktop|refused
C:\\DOCUMENTS AND SETTINGS\\$user\\DESKTOP\\|refused
EOF
  tv_path_is_file "$(tv_c "C:\\users\\$user\\Desktop")/letter.txt" "the desktop was emptied"
  tv_path_is_file "$(tv_c 'C:\windows')/victim.txt" "the Windows directory was emptied"
}

tv_main "$@"
