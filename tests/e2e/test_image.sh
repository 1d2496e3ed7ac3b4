#!/usr/bin/env bash
# The shipped image itself, read with binutils and icoutils: a 32-bit GUI
# program that needs only system DLLs and carries its payload, licence, icon,
# manifest and one customization block that is not customized.
source "$(dirname "$0")/lib.sh"

MARKER=0123456789SERVERNAMEHEREXXXXXX

resource() { wrestool -x --raw --type="$1" --name="$2" "$TV_SETUP"; }

# The value of a cache entry of the win32 build, e.g. the licence it packed.
build_setting() { sed -n "s/^$1:[A-Z]*=//p" "$TV_WIN32_BUILD/CMakeCache.txt"; }

scenario_is_a_32bit_gui_program() {
  local kind
  kind=$(file -b "$TV_SETUP")
  [[ $kind == "PE32 executable (GUI) Intel 80386"* ]] || tv_fail "file says: $kind"
}

# Each is a KnownDLL (loaded from the system folder whatever lies beside the
# installer) or COMCTL32, which the manifest's side-by-side assembly names: no
# import may be looked up first in the folder the installer was downloaded to.
scenario_imports_only_system_dlls() {
  local allowed=" ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL SHELL32.DLL USER32.DLL "
  local dlls dll
  dlls=$(objdump -p "$TV_SETUP" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort)
  [ -n "$dlls" ] || tv_fail "no imports found"
  for dll in $dlls; do
    [[ $allowed == *" $dll "* ]] || tv_fail "imports $dll (all: $(echo $dlls))"
  done
  for dll in KERNEL32.DLL USER32.DLL; do
    grep -qx "$dll" <<<"$dlls" || tv_fail "does not import $dll"
  done
}

# Every section's bytes start on a page boundary of the file: Wine then maps
# the payload from the page cache rather than copying it at every start.
scenario_sections_start_on_pages() {
  local alignment offsets offset
  alignment=$(objdump -p "$TV_SETUP" | sed -n 's/^FileAlignment\s*//p')
  tv_assert_eq 00001000 "$alignment" "FileAlignment"
  offsets=$(objdump -h "$TV_SETUP" | awk '$1 ~ /^[0-9]+$/ && $6 != "00000000" {print $6}')
  [ -n "$offsets" ] || tv_fail "no section offsets read"
  for offset in $offsets; do
    (( 16#$offset % 4096 == 0 )) || tv_fail "a section starts at file offset 0x$offset"
  done
}

scenario_carries_its_resources() {
  local list
  list=$(wrestool -l "$TV_SETUP")
  local wanted
  for wanted in "--type=500 --name=500 " "--type=501 --name=501 " "--type=14 --name=40 " \
                "--type=24 --name=1 "; do
    grep -q -- "^$wanted" <<<"$list" || tv_fail "no resource $wanted in: $list"
  done
  resource 24 1 >manifest.xml
  tv_assert_file_eq "$TV_ROOT/resources/tvsetup.manifest" manifest.xml
  grep -q '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"></assembly>' \
    manifest.xml || tv_fail "the manifest is not an empty asm.v1 assembly"
  resource 500 500 >payload.bin
  tv_assert_file_eq "$TV_WIN32_BUILD/payload.bin" payload.bin
}

scenario_licence_is_78_short_crlf_lines() {
  resource 501 501 >licence.txt
  tv_assert_file_eq "$(build_setting TV_LICENSE)" licence.txt
  local lines
  lines=$(grep -c '' licence.txt)
  tv_assert_eq 78 "$lines" "line count"
  tv_assert_eq "$lines" "$(grep -c $'\r$' licence.txt)" "lines ended by CR LF"
  [ "$(tail -c 2 licence.txt | od -An -c | tr -d ' ')" == '\r\n' ] || tv_fail "the last line has no CR LF"
  if LC_ALL=C grep -n $'[^\t -~\r]' licence.txt; then tv_fail "non-ASCII or control characters"; fi
  if LC_ALL=C grep -n $'^.\{74,\}\r$' licence.txt; then tv_fail "lines longer than 73 characters"; fi
}

scenario_has_one_block_not_customized() {
  local count
  count=$(perl -0777 -ne "print scalar(() = /$MARKER/g)" "$TV_SETUP")
  tv_assert_eq 1 "$count" "occurrences of the marker"
  local expected_block actual_block
  expected_block=$(printf '%s%s%s' "$MARKER" "$(printf '0123456789%.0s' {1..13})" | od -An -tx1 -v)
  expected_block+=$'\n'$(printf '\0' | od -An -tx1)
  actual_block=$(perl -0777 -ne "print substr(\$_, index(\$_, '$MARKER'), 161)" "$TV_SETUP" |
    od -An -tx1 -v)
  tv_assert_eq "$(echo $expected_block)" "$(echo $actual_block)" "the customization block"
}

# The "not an administrator" answer lives only in a test build with its own
# entry point: the shipped image carries none of it and asks Windows.
scenario_shipped_image_has_no_test_switch() {
  local marker='TV TEST BUILD: NOT AN ADMINISTRATOR'
  tv_path_is_file "$TV_SETUP_NOT_ADMIN" "missing $TV_SETUP_NOT_ADMIN: build first"
  # The marker must be findable at all, or its absence below would prove nothing.
  grep -qaF "$marker" "$TV_SETUP_NOT_ADMIN" || tv_fail "the test build carries no marker"
  if grep -qaF "$marker" "$TV_SETUP"; then tv_fail "the shipped image carries the test switch"; fi
  local imports
  imports=$(objdump -p "$TV_SETUP" | awk '/DLL Name:/ {dll = toupper($3)} dll == "SHELL32.DLL"')
  grep -Eq 'IsUserAnAdmin|<none> +680$| 680 ' <<<"$imports" ||
    tv_fail "the shipped image does not import IsUserAnAdmin: $imports"
}

tv_main "$@"
