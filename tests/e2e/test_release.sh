#!/usr/bin/env bash
# Release engineering under Wine: the customization page converts typed text
# to the installer's 8-bit characters (Latin-1) exactly as `tvpack customize`
# converts its UTF-8 arguments, and refuses a character it cannot carry; the
# page's copy of a signed installer is the same plain unsigned file as
# tvpack's, and it installs.
source "$(dirname "$0")/lib.sh"

VERSION_KEY='HKLM\Software\Tavrine\Corvelle\2.0\20180316'

# The page's copy must equal what tvpack writes from the same installer.
expect_same_as_tvpack() {
  local page_copy
  page_copy=$(tv_c 'C:\tv\tvsetup-custom.exe')
  tv_path_is_file "$page_copy" "the page wrote no copy"
  "$TV_TVPACK" customize "$(tv_c 'C:\tv\tvsetup.exe')" -o "$TV_SCENARIO_DIR/tvpack.exe" "$@" >/dev/null
  cmp "$TV_SCENARIO_DIR/tvpack.exe" "$page_copy" || tv_fail "the page's copy differs from tvpack's ($*)"
}

# Typed non-ASCII text lands in the block as Latin-1 and installs unchanged.
scenario_latin1_text_same_bytes_as_tvpack_and_installed() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 10
check CustomBox 11
set-text CustomBox $SERVER_FIELD 'säule-01'
set-text CustomBox $DOC_FIELD '\\\\srv\\Dokumentation\\Hände'
click CustomBox 3
expect-box "Completed" "$COMPLETED" 1
expect-exit 0
EOF2
  expect_same_as_tvpack --server 'säule-01' --doc '\\srv\Dokumentation\Hände'
  tv_install_quietly 'C:\tv\tvsetup-custom.exe' 90
  tv_reg_export "$VERSION_KEY" "$TV_SCENARIO_DIR/version.reg"
  grep -qx '"DocPath"="\\\\\\\\srv\\\\Dokumentation\\\\Hände"' "$TV_SCENARIO_DIR/version.reg" ||
    tv_fail "DocPath is not the typed path: $(grep DocPath "$TV_SCENARIO_DIR/version.reg")"
  grep -qx '"ServerDefault"="säule-01"' "$TV_SCENARIO_DIR/version.reg" ||
    tv_fail "ServerDefault is not the typed name: $(grep ServerDefault "$TV_SCENARIO_DIR/version.reg")"
}

# A character outside Latin-1 is refused by name; the page stays open.
scenario_character_outside_latin1_is_refused() {
  tv_prefix
  tv_drive <<EOF2
$(tv_script_custom_page)
check CustomBox 11
set-text CustomBox $DOC_FIELD '\\\\srv\\Příručka'
click CustomBox 3
expect-box "Bad Documentation Path" "The documentation path cannot hold the character \"ř\" (U+0159): only Western European (Latin-1) characters can be stored in the installer." 1
expect-enabled CustomBox 3 1
check CustomBox 10
set-text CustomBox $DOC_FIELD 'docs'
set-text CustomBox $SERVER_FIELD 'srv€'
click CustomBox 3
expect-box "Bad Server Name" "The server name cannot hold the character \"€\" (U+20AC): only Western European (Latin-1) characters can be stored in the installer." 1
click CustomBox 2
expect-exit 0
EOF2
  if [ -e "$(tv_c 'C:\tv\tvsetup-custom.exe')" ]; then tv_fail "a refused Next wrote a copy"; fi
}

# Signs the scenario's C:\tv\tvsetup.exe in place with a throwaway key.
sign_installer() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Lexor Release Test' \
    -keyout "$TV_SCENARIO_DIR/key.pem" -out "$TV_SCENARIO_DIR/cert.pem" 2>/dev/null
  "$TV_TVPACK" sign "$(tv_c 'C:\tv\tvsetup.exe')" --cert "$TV_SCENARIO_DIR/cert.pem" --key "$TV_SCENARIO_DIR/key.pem"
  "$TV_TVPACK" verify "$(tv_c 'C:\tv\tvsetup.exe')" | grep -qx 'signature: signed by /CN=Lexor Release Test, matches its bytes' ||
    tv_fail "the installer is not signed"
}

scenario_signed_installer_copy_is_unsigned_and_installs() {
  tv_prefix
  sign_installer
  tv_drive <<EOF2
$(tv_script_custom_copy srv01)
EOF2
  expect_same_as_tvpack --server srv01
  local copy
  copy=$(tv_c 'C:\tv\tvsetup-custom.exe')
  "$TV_TVPACK" verify "$copy" >"$TV_SCENARIO_DIR/verify.txt"
  grep -qx 'signature: none' "$TV_SCENARIO_DIR/verify.txt" || tv_fail "the copy still carries a signature"
  [ "$(stat -c %s "$copy")" -lt "$(stat -c %s "$(tv_c 'C:\tv\tvsetup.exe')")" ] || tv_fail "the copy kept the table"
  tv_install_quietly 'C:\tv\tvsetup-custom.exe' 90
  tv_assert_eq 'srv01' "$(tv_reg_value "$VERSION_KEY" ServerDefault)" "ServerDefault"
}

tv_main "$@"
