#!/usr/bin/env bash
# Registry state that no installation of ours writes, under Wine with the real
# tvsetup.exe: InstallLocation without a terminator, of the wrong type, at and
# past its 2048-byte bound; version-key names of 48, 49 and 200 characters; a
# 2.0 key with 5000 sub-keys; carried values of the wrong types and sizes.
# Nothing crashes, and each outcome (exit code, message, what stays) is the
# documented one.
source "$(dirname "$0")/lib.sh"

DIR='C:\Program Files\Tavrine'
ENTRY='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
ENTRY_BELOW='Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
VERSIONS='HKEY_LOCAL_MACHINE\Software\Tavrine\Corvelle\2.0'
VERSION_KEY='HKLM\Software\Tavrine\Corvelle\2.0\20180316'

# Imports regedit text given on stdin (the header is added here).
seed() { tv_seed_reg; }

# Sets values with their exact bytes by writing them straight into the
# prefix's system.reg while no wineserver runs: Wine's regedit converts the
# data of hex(1), hex(2) and hex(7) as if it were 8-bit text, where Windows
# keeps the bytes. $1 is the key below HKEY_LOCAL_MACHINE; stdin holds
# "name"=... lines in regedit syntax. A later section of the same key wins.
seed_raw() {
  tv_stop_wine
  { printf '\n[%s] 1700000000\n' "${1//\\/\\\\}"; cat; } >>"$WINEPREFIX/system.reg"
  wineserver -p
}

# The hex list of a text's UTF-16LE bytes ("41,00,42,00").
utf16_hex() {
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
}

quiet_install() { tv_install_quietly; }

installed() { [ -f "$(tv_c "$DIR")/TVMGR.exe" ]; }

uninstall_silently_with() {
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /uninstall'
expect-exit $1 30
EOF
}

uninstall_completes() {
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /uninstall'
expect-box "Uninstall Complete" "$UNINSTALLED_TEXT" 1 30
expect-exit 0 30
EOF
  ! installed || tv_fail "the installed files stay"
}

scenario_install_location_at_its_bound_and_of_wrong_types() {
  tv_prefix
  quiet_install
  local long1023 long1024
  long1023='C:\'$(printf 'L%.0s' {1..1020})
  long1024=${long1023}M
  # 1024 characters and a terminator: 2050 bytes, past the bound. Silent, exit 3.
  seed_raw "$ENTRY_BELOW" <<EOF
"InstallLocation"=hex(1):$(utf16_hex "$long1024"),00,00
EOF
  uninstall_silently_with 3
  installed || tv_fail "a location past the bound removed files"
  # 1023 characters and a terminator fill the bound exactly: read whole, and
  # the folder it names does not exist. Silent, exit 3.
  seed_raw "$ENTRY_BELOW" <<EOF
"InstallLocation"=hex(1):$(utf16_hex "$long1023"),00,00
EOF
  uninstall_silently_with 3
  installed || tv_fail "a location at the bound removed another folder's files"
  # A REG_DWORD reads as the text "C:", which names no folder to empty.
  seed <<EOF
[$ENTRY]
"InstallLocation"=dword:003a0043
EOF
  tv_drive <<'EOF'
start 'C:\tv\tvsetup.exe /uninstall'
expect-box "Uninstall" "The Lexor software cannot be uninstalled from \"C:\" because that folder is not a Lexor installation folder. Nothing has been removed." 1 30
expect-exit 3 30
EOF
  installed || tv_fail "a refused location removed files"
  # The install directory stored without its terminator is read within its bytes.
  seed_raw "$ENTRY_BELOW" <<EOF
"InstallLocation"=hex(1):$(utf16_hex "$DIR")
EOF
  uninstall_completes
  # And as REG_BINARY: the type is not looked at.
  quiet_install
  seed <<EOF
[$ENTRY]
"InstallLocation"=hex:$(utf16_hex "$DIR"),00,00
EOF
  uninstall_completes
}

# A name that fits the scan's 49-character buffer is read as a number; a
# longer one cannot be read and counts as no release at all.
scenario_version_key_names_of_48_49_and_200_characters() {
  tv_prefix
  local x40 x41 two_hundred
  x40=$(printf 'x%.0s' {1..40})
  x41=${x40}x
  two_hundred=2019$(printf '0%.0s' {1..196})
  seed <<EOF
[$VERSIONS\\20190101$x41]
[$VERSIONS\\$two_hundred]
EOF
  quiet_install
  installed || tv_fail "not installed beside unreadable names"
  seed <<EOF
[$VERSIONS\\20190101$x40]
EOF
  tv_drive <<EOF
start 'C:\tv\tvsetup.exe /q'
expect-box "Newer Version" "$NEWER_TEXT" 1 30
expect-exit 2 30
EOF
}

# 5000 sub-keys are all scanned: the previous release among them is carried.
scenario_five_thousand_version_keys() {
  tv_prefix
  {
    for ((i = 0; i < 5000; i++)); do printf '[%s\\%dx]\n' "$VERSIONS" "$i"; done
    printf '[%s\\20170101]\n"deflang"=dword:00000007\n' "$VERSIONS"
  } | seed
  quiet_install
  tv_assert_eq 0x7 "$(tv_reg_value "$VERSION_KEY" DefLang)" "the carried DefLang"
}

# Each carried value is read within its bound (4 bytes for a number, 255 for
# a text) whatever its type, and written back in the carried type.
scenario_carried_values_of_wrong_types_and_sizes() {
  tv_prefix
  local docpath127
  docpath127=$(printf 'd%.0s' {1..127})
  seed_raw 'Software\Tavrine\Corvelle\2.0\20170101' <<EOF
"serverdefault"=hex(2):$(utf16_hex 'srv%x%'),00,00
"serverlock"="1"
"demo"=hex(b):01,00,00,00,00,00,00,00
"admin"=hex:02
"deflang"=hex(0):05,00,00,00
"noverwarn"=hex:00,00,00,00
"noservverwarn"=""
"DriverPosBug"=hex(4):ff,ff
"docpath"="$docpath127"
"mediaplayer"=dword:00410042
"browser"=hex(7):$(utf16_hex a),00,00,$(utf16_hex b),00,00,00,00
EOF
  quiet_install
  tv_stop_wine
  tv_assert_eq 'srv%x%' "$(tv_reg_value "$VERSION_KEY" ServerDefault)" ServerDefault
  tv_assert_eq 0x31 "$(tv_reg_value "$VERSION_KEY" ServerLock)" ServerLock
  tv_assert_eq 0x2 "$(tv_reg_value "$VERSION_KEY" admin)" admin
  tv_assert_eq 0x5 "$(tv_reg_value "$VERSION_KEY" DefLang)" DefLang
  tv_assert_eq 0xffff "$(tv_reg_value "$VERSION_KEY" DriverPosBug)" DriverPosBug
  tv_assert_eq BA "$(tv_reg_value "$VERSION_KEY" MediaPlayer)" MediaPlayer
  tv_assert_eq a "$(tv_reg_value "$VERSION_KEY" Browser)" Browser
  local name
  for name in demo NoVerWarn NoServVerWarn DocPath; do
    if tv_reg_value "$VERSION_KEY" "$name" | grep -q .; then tv_fail "$name was carried"; fi
  done
  tv_reg_query "$VERSION_KEY" | grep -i 'REG_SZ\|REG_DWORD' >"$TV_SCENARIO_DIR/version-key.txt" || true
}

tv_main "$@"
