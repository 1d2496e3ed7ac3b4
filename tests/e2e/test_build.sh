#!/usr/bin/env bash
# Building an installer from a payload tree and licence of one's own (make
# installer), and the licence check that stops a build whose licence the
# licence page could not show. No Wine: the images are read with icoutils.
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

tv_main "$@"
