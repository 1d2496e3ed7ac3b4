#!/usr/bin/env bash
# The one location rule of the real tvsetup.exe, seen from both sides: the
# location page refuses every place the uninstaller would refuse to empty,
# with a message naming the folder, and every place it accepts is one its
# uninstaller removes. Links in parent folders are Unix symbolic links, which
# Wine resolves in GetFinalPathNameByHandleW as Windows resolves junctions.
source "$(dirname "$0")/lib.sh"

ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
# Another user of the machine, whose profile ProfileList lists.
OTHER_PROFILE='C:\users\anna'

# The profile folder's name in this prefix (the Unix user's).
wine_user() { basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public ! -name 'All Users' ! -name anna ! -name Default | head -n1)"; }

# Links as an administrator finds them on Windows: the old profile root, an
# alias of the Windows directory, a folder linked to the Documents folder.
make_links() {
  local c=$WINEPREFIX/drive_c
  ln -s users "$c/Documents and Settings"
  ln -s windows "$c/alias"
  mkdir -p "$c/Apps" "$c/users/$(wine_user)/Documents"
  ln -s "../users/$(wine_user)/Documents" "$c/Apps/Linked"
}

# Another user's profile with a letter on its desktop, listed in ProfileList
# by a path holding a variable (REG_EXPAND_SZ), as Windows lists one. Wine's
# regedit reads hex(2) data as UTF-16 only from a UTF-16 file.
seed_other_profile() {
  mkdir -p "$(tv_c "$OTHER_PROFILE\\Desktop")"
  echo precious >"$(tv_c "$OTHER_PROFILE\\Desktop")/letter.txt"
  local hex reg="$TV_SCENARIO_DIR/profile.reg"
  hex=$(printf '%s' '%SystemDrive%\users\anna' | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
    tr -s ' \n' ',')
  {
    printf '\xff\xfe'
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-21-0-0-0-1001]' \
      "\"ProfileImagePath\"=hex(2):${hex#,}00,00" | iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  tv_regedit "$reg"
}

# Text for a double-quoted driver argument: backslashes and quotes escaped.
driver_text() { local t=${1//\\/\\\\}; printf '%s' "${t//\"/\\\"}"; }

# The location page's refusal of TYPED (one trailing separator removed), which
# leads to LEADS when not empty, for the reason WHY (as the driver takes it).
refusal() {
  local text="You are not permitted to install into \"$1\""
  [ -z "$2" ] || text+=", which leads to \"$2\""
  printf '%s: %s' "$(driver_text "$text")" "$3"
}

# Typed on the location page, each place is refused with its reason, and the
# page stays for another try; the last one installs.
scenario_location_page_refuses_what_the_uninstaller_would_refuse() {
  tv_prefix
  make_links
  seed_other_profile
  local user
  user=$(wine_user)
  {
    tv_script_location_page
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
C:\users\anna||WHY_PROFILE|refused-profile
C:\Users\Anna\Desktop\||WHY_PROFILE_FOLDER|
EOF
    printf '%s\n' "set-text LocationBox 1 'C:\\Apps\\Lexor~2'" 'click LocationBox 3' \
      "expect-box \"Installation Complete\" \"$COMPLETE_TEXT\" 1" 'expect-exit 0'
  } | tv_drive
  tv_path_is_file "$(tv_c 'C:\Apps\Lexor~2\TVMGR.exe')" "Lexor~2 was not installed"
  tv_path_is_missing "$(tv_c 'C:\windows\Lexor')" "a refused place was created"
  tv_path_is_missing "$(tv_c 'C:\Apps\Lexor')" "a refused place was created"
  tv_path_is_file "$(tv_c "$OTHER_PROFILE\\Desktop")/letter.txt" "the other user's desktop changed"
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
# without the run log, which every run appends to (nor the time of the folder
# that holds it).
listing() {
  local not_log=(! -path './users/*/Temp/Lexor Setup.log' ! -path './users/*/Temp/Lexor Setup.old.log'
    ! -path './users/*/Temp')
  (cd "$1" && find . "${not_log[@]}" -printf '%y %p %l %s %T@\n' | LC_ALL=C sort)
}

# The table both sides run (tests/fixtures/location/both_sides.txt) as
# place|verdict|installed-at lines, {user} replaced by USER; the lines Wine
# cannot show (marked native) left out.
both_sides_table() {
  local place verdict at native
  while IFS='|' read -r place verdict at native; do
    [[ -z $place || $place == '#'* || $native == native ]] && continue
    printf '%s|%s|%s\n' "${place//\{user\}/$1}" "$verdict" "${at//\{user\}/$1}"
  done <"$TV_ROOT/tests/fixtures/location/both_sides.txt"
}

# The same places on both sides, from the table the native test reads too: an
# installation into each that the page accepts, removed by its registered
# command; each place the page refuses, registered by hand, refused by the
# uninstaller with drive C: untouched. Another user's profile is listed in
# ProfileList, as on a machine of several users.
scenario_both_sides_decide_the_same() {
  tv_prefix
  make_links
  seed_other_profile
  local user
  user=$(wine_user)
  mkdir -p "$(tv_c "C:\\users\\$user\\Desktop")"
  echo precious >"$(tv_c "C:\\users\\$user\\Desktop")/letter.txt"
  echo precious >"$(tv_c 'C:\windows')/victim.txt"
  local place verdict at cases=0
  while IFS='|' read -r -u 3 place verdict at; do
    cases=$((cases + 1))
    tv_log "== $place: $verdict"
    tv_drive < <(
      tv_script_location_page
      printf "set-text LocationBox 1 '%s'\nclick LocationBox 3\nexpect-box * * 1\n" "$place"
      [ "$verdict" = accepted ] || echo 'close LocationBox'
      echo 'expect-exit 0')
    local title
    title=$(grep -m1 '^BOX ' "$TV_DRIVE_OUT")
    if [ "$verdict" = accepted ]; then
      [[ $title == *'title="Installation Complete"'* ]] || tv_fail "$place was refused: $title"
      tv_path_is_file "$(tv_c "$at")/TVMGR.exe" "$place did not install into $at"
      local command
      command=$(tv_reg_value "$ENTRY_KEY" UninstallString)
      tv_drive < <(printf '%s\n' "start '$command'" \
        "expect-box \"Uninstall Complete\" \"$UNINSTALLED_TEXT\" 1" 'expect-exit 0')
      # The folder itself goes once the uninstaller that ran from it has ended.
      tv_path_is_missing "$(tv_c "$at")/TVMGR.exe" "$place was not emptied"
    else
      [[ $title == *'title="Invalid Path"'* ]] || tv_fail "$place was accepted: $title"
      tv_regedit "$TV_ROOT/tests/fixtures/uninstall/installed.reg"
      set_install_location "$place"
      local before
      before=$(listing "$(tv_c 'C:\')")
      tv_drive < <(printf '%s\n' "start 'C:\\tv\\tvsetup.exe /uninstall'" \
        'expect-box "Uninstall" "*" 1' 'expect-exit 3')
      grep -qF "cannot be uninstalled from $(driver_text "\"$place\"")" "$TV_DRIVE_OUT" ||
        tv_fail "the refusal does not name $place"
      tv_assert_eq "$before" "$(listing "$(tv_c 'C:\')")" "drive C: after refusing $place"
      tv_reg_query "$ENTRY_KEY" >/dev/null || tv_fail "the entry went for $place"
    fi
  done 3< <(both_sides_table "$user")
  [ "$cases" -gt 0 ] || tv_fail "no case read from the table"
  tv_path_is_file "$(tv_c "C:\\users\\$user\\Desktop")/letter.txt" "the desktop was emptied"
  tv_path_is_file "$(tv_c "$OTHER_PROFILE\\Desktop")/letter.txt" "the other user's desktop was emptied"
  tv_path_is_file "$(tv_c 'C:\windows')/victim.txt" "the Windows directory was emptied"
}

# A quiet run decides on its directory as the page does: with the default
# directory made a link to another folder, it shows the refusal, ends with
# exit 1, and writes no key and no file.
scenario_quiet_run_refuses_its_directory() {
  tv_prefix
  mkdir -p "$(tv_c 'C:\Apps\Elsewhere')"
  rm -rf "$(tv_c 'C:\Program Files\Tavrine')"
  ln -s ../Apps/Elsewhere "$(tv_c 'C:\Program Files\Tavrine')"
  local before
  before=$(listing "$(tv_c 'C:\')")
  tv_drive < <(printf '%s\n' "start 'C:\\tv\\tvsetup.exe /q'" \
    "expect-box \"Invalid Path\" \"$(refusal 'C:\Program Files\Tavrine\' '' "$WHY_LINK")\" 1" \
    'expect-exit 1')
  tv_assert_eq "$before" "$(listing "$(tv_c 'C:\')")" "drive C: after the refusal"
  if tv_reg_query 'HKLM\Software\Tavrine' >/dev/null; then tv_fail "a version key was written"; fi
  if tv_reg_query "$ENTRY_KEY" >/dev/null; then tv_fail "an uninstall entry was written"; fi
}

tv_main "$@"
