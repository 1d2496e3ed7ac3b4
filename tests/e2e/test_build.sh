#!/usr/bin/env bash
# Building an installer from a payload tree and licence of one's own (make
# installer), signed with a PEM key or a PKCS#12 file, and the licence check
# that stops a build whose licence the licence page could not show. Only the
# signed installer is run under Wine; the other images are read with icoutils.
# The own-tree build rebuilds build/win32 and puts the sample payload back.
source "$(dirname "$0")/lib.sh"

# A licence file $1 from printf format $2.
licence_file() { printf "$2" >"$1"; }

# Each case: the licence as a printf format, and what the error must say.
BAD_LICENCES=(
  'line one\nline two\n|a line ends in a line feed without a carriage return before it'
  'line one\r\nline two|its last line is not ended by CR LF'
  'one\rtwo\r\n|a carriage return is not followed by a line feed'
  'one\r\n\0two\r\n|it holds a NUL byte'
  '|it is empty'
)

scenario_a_licence_that_is_not_crlf_text_stops_the_build() {
  local case format reason said
  for case in "${BAD_LICENCES[@]}"; do
    format=${case%%|*} reason=${case#*|}
    licence_file licence.txt "$format"
    rm -rf build
    if cmake --preset win32 -S "$TV_ROOT" -B build -G Ninja -DTV_LICENSE="$PWD/licence.txt" \
         -DTV_TVPACK="$TV_TVPACK" >configure.log 2>&1; then
      tv_fail "the build accepted the licence '$format'"
    fi
    # CMake wraps long messages: compare with the blanks and line ends folded.
    said=$(tr -s ' \n' '  ' <configure.log)
    [[ $said == *"TV_LICENSE: $PWD/licence.txt is not a licence the installer can show (8-bit text in lines ended by CR LF): $reason"* ]] ||
      tv_fail "no clear error for the licence '$format': $(cat configure.log)"
  done
  rm -rf build
}

scenario_make_installer_packs_the_users_tree_and_licence() {
  mkdir -p tree/docs
  printf 'own client\n' >tree/docs/readme.txt
  printf 'MZ own client' >tree/TVMGR.exe
  licence_file licence.txt 'Our own licence\r\n\r\nLast line\r\n'
  # Whatever happens, build/win32 goes back to the sample payload; when it
  # cannot, the scenario fails (exit in an EXIT trap sets the code), so no
  # later group tests an installer built from this tree.
  restore_sample_build() {
    if ! (cd "$TV_ROOT" && bash scripts/build.sh) >restore.log 2>&1; then
      tv_log "the sample build could not be restored: $(tail -n 20 restore.log)"
      exit 1
    fi
    local packed
    packed=$(sed -n 's/^TV_PAYLOAD_DIR:[A-Z]*=//p' "$TV_WIN32_BUILD/CMakeCache.txt")
    [ -z "$packed" ] || { tv_log "build/win32 still packs $packed"; exit 1; }
  }
  trap restore_sample_build EXIT
  trap 'restore_sample_build; exit 143' TERM
  make -C "$TV_ROOT" installer PAYLOAD="$PWD/tree" LICENSE="$PWD/licence.txt" >make.log 2>&1 ||
    tv_fail "make installer failed: $(tail -n 20 make.log)"
  wrestool -x --raw --type=501 --name=501 "$TV_SETUP" >licence.out
  tv_assert_file_eq licence.txt licence.out
  "$TV_TVPACK" extract "$TV_SETUP" extracted >/dev/null
  diff -r tree extracted >&2 || tv_fail "the installer does not carry the tree"
}

# --- signed builds -----------------------------------------------------------

# A payload tree and licence of our own, a throwaway code-signing key made
# here (PEM and PKCS#12 with a password file), and build/win32 put back to
# the sample payload whatever happens.
prepare_signed_build() {
  mkdir -p tree/docs
  printf 'signed client\n' >tree/docs/readme.txt
  printf 'MZ signed client' >tree/TVMGR.exe
  licence_file licence.txt 'Signed licence\r\n'
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Lexor Build Signer/O=Tavrine Test' \
    -keyout k.pem -out c.pem 2>/dev/null
  printf 'build secret\n' >pw
  openssl pkcs12 -export -in c.pem -inkey k.pem -out o.p12 -passout file:pw
  rebuild_sample() { (cd "$TV_ROOT" && bash scripts/build.sh >/dev/null 2>&1); }
  trap rebuild_sample EXIT
  trap 'rebuild_sample; exit 143' TERM
}

# make installer with the arguments given, then what tvpack says of the result.
make_installer() {
  make -C "$TV_ROOT" installer PAYLOAD="$PWD/tree" LICENSE="$PWD/licence.txt" "$@" >make.log 2>&1 ||
    tv_fail "make installer $* failed: $(tail -n 20 make.log)"
  "$TV_TVPACK" verify "$TV_SETUP" >verify.txt 2>&1 || tv_fail "tvpack verify failed: $(cat verify.txt)"
}

# The installer is signed by our key, the signature matches its bytes, and
# osslsigncode, trusting that key alone, agrees.
expect_signed_by_our_key() {
  grep -qx 'signature: signed by /CN=Lexor Build Signer/O=Tavrine Test, matches its bytes' verify.txt ||
    tv_fail "tvpack verify does not report our signature: $(cat verify.txt)"
  osslsigncode verify -CAfile c.pem -in "$TV_SETUP" >osslsigncode.txt 2>&1 ||
    tv_fail "osslsigncode does not verify it: $(tail -n 5 osslsigncode.txt)"
  grep -q 'Signer #0:' osslsigncode.txt && grep -q 'Subject: /CN=Lexor Build Signer/O=Tavrine Test' osslsigncode.txt ||
    tv_fail "osslsigncode names another signer: $(cat osslsigncode.txt)"
}

scenario_make_installer_signs_with_a_pem_certificate_and_key() {
  prepare_signed_build
  make_installer SIGN_CERT="$PWD/c.pem" SIGN_KEY="$PWD/k.pem"
  grep -q 'and signed it' make.log || tv_fail "make installer does not say it signed: $(tail -n 3 make.log)"
  expect_signed_by_our_key
  # The signed installer still installs.
  cp "$TV_SETUP" signed.exe
  tv_prefix "$PWD/signed.exe"
  tv_install_quietly
  tv_assert_eq 'MZ signed client' "$(cat "$(tv_c 'C:\Program Files\Tavrine\TVMGR.exe')")" "the installed client"
}

# Signed from a PKCS#12 file, then built again unsigned from the same inputs:
# the unsigned build is the unsigned image, byte for byte the one built first.
scenario_make_installer_signs_with_pkcs12_and_unsigned_again_after() {
  prepare_signed_build
  make_installer
  grep -qx 'signature: none' verify.txt || tv_fail "the first build is signed: $(cat verify.txt)"
  cp "$TV_SETUP" unsigned.exe
  make_installer SIGN_PKCS12="$PWD/o.p12" SIGN_PASS_FILE="$PWD/pw"
  expect_signed_by_our_key
  make_installer
  grep -qx 'signature: none' verify.txt || tv_fail "an unsigned build after a signed one stays signed: $(cat verify.txt)"
  cmp unsigned.exe "$TV_SETUP" || tv_fail "the unsigned build differs from the first unsigned build"
  # Signed again from the same inputs: a fresh link signed once, not a signature on a signature.
  make_installer SIGN_PKCS12="$PWD/o.p12" SIGN_PASS_FILE="$PWD/pw"
  expect_signed_by_our_key
  grep -q 'Number of verified signatures: 1' osslsigncode.txt || tv_fail "more than one signature: $(cat osslsigncode.txt)"
}

tv_main "$@"
