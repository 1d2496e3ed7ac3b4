# Shared harness of the end-to-end scenarios: the real tvsetup.exe under Wine
# on a virtual display, driven by driver.exe. Sourced by tests/e2e/test_*.sh.
#
# Inputs (environment):
#   TV_WIN32_BUILD   built tvsetup.exe and driver.exe (default build/win32)
#   TV_HOST_BUILD    built native tools such as tvpack (default build/host)
#   TV_E2E_OUT       output root (default build/e2e-output); each scenario
#                    writes <out>/<group>.<name>/ (log.txt, driver output,
#                    screenshots, and its prefix when it failed)
#   TV_SCENARIO_TIMEOUT  seconds before a scenario is stopped (default 180)
#   TV_CI            1 in CI (.ci/run sets it): there every lane must run, so
#                    a scenario that skips fails instead
# run_all.sh shares one display and one template prefix among all groups;
# a group run alone (bash tests/e2e/test_x.sh [name-filter...]) makes its own.
#
# A scenario group defines functions named scenario_<name> and ends with
# `tv_main "$@"`. Each scenario runs in its own subshell under `set -e` (any
# failing command fails it), in its own copy of the template prefix.
#
# Helpers for scenarios:
#   tv_prefix [IMAGE]         copy the template into this scenario, start a warm
#                             wineserver, put tvsetup.exe (or IMAGE, such as
#                             $TV_SETUP_NOT_ADMIN) at C:\tv\tvsetup.exe
#   tv_drive [ARGS] <<'EOF'   run driver.exe with the script on stdin (commands:
#                             see tests/e2e/driver/driver.cpp); takes the
#                             screenshots it asks for as <scenario>/<NAME>.png;
#                             output also in $TV_DRIVE_OUT; returns its code
#   tv_script_location_page [OPTION]  driver lines: start tvsetup.exe (with
#                             OPTION), accept the licence, wait for LocationBox
#   tv_script_custom_page     driver lines: start /custom, wait for CustomBox
#   tv_script_custom_copy SERVER  driver lines: /custom, set the default
#                             server, Next, the completion box, exit 0
#   tv_drive_line PREFIX      the first line of the last driver output starting
#                             with PREFIX (e.g. tv_drive_line METRICS)
#   tv_metrics                "CX CY": SM_CXFULLSCREEN and SM_CYFULLSCREEN
#   tv_wine ARGS              wine in this scenario's prefix
#   tv_regedit FILE           import a .reg file (wine regedit /S)
#   tv_seed_reg <<'EOF'       import regedit text from stdin (the header and the
#                             CR LF line ends are added here)
#   tv_install_quietly [IMAGE] [T]   run 'IMAGE /q' (default C:\tv\tvsetup.exe)
#                             and expect exit code 0 within T seconds (60)
#   tv_reg_query ARGS         wine reg query, CRs removed; exits 1 when missing
#   tv_reg_value KEY NAME     the data of one value as reg query prints it
#   tv_reg_export KEY FILE    the key as regedit text, converted to UTF-8 LF
#   tv_stop_wine              end the prefix's wineserver (flushes system.reg)
#   tv_payload_source         the directory the build packed into tvsetup.exe
#                             (TV_PAYLOAD_DIR, or the staged sample tree)
#   tv_c 'C:\path'            the Linux path of a path on drive C:
#   tv_winpath PATH           the Windows (Z:) path of a Linux path
#   tv_assert_eq EXPECTED ACTUAL [WHAT]   fail with a diff when different
#   tv_assert_file_eq EXPECTED_FILE ACTUAL_FILE
#   tv_fail MESSAGE           fail the scenario
#   tv_skip REASON            end the scenario as SKIP (it could not run here);
#                             counted in the summary, and a failure in CI
# Variables: TV_ROOT, TV_SETUP (built tvsetup.exe), TV_DRIVER, TV_TVPACK,
#   TV_SCENARIO_DIR (this scenario's output directory), WINEPREFIX.

TV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TV_WIN32_BUILD=$(realpath -m "${TV_WIN32_BUILD:-$TV_ROOT/build/win32}")
TV_HOST_BUILD=$(realpath -m "${TV_HOST_BUILD:-$TV_ROOT/build/host}")
TV_E2E_OUT=$(realpath -m "${TV_E2E_OUT:-$TV_ROOT/build/e2e-output}")
TV_SCENARIO_TIMEOUT=${TV_SCENARIO_TIMEOUT:-180}
TV_SETUP="$TV_WIN32_BUILD/tvsetup.exe"
TV_DRIVER="$TV_WIN32_BUILD/driver.exe"
TV_TVPACK="$TV_HOST_BUILD/tvpack"
# A test build of tvsetup.exe whose platform answers "not an administrator".
TV_SETUP_NOT_ADMIN="$TV_WIN32_BUILD/tvsetup-not-admin.exe"
# The icon every message box must show, by title (see driver.cpp).
TV_BOX_ICONS="$TV_ROOT/tests/e2e/box_icons.txt"
export TV_WIN32_BUILD TV_HOST_BUILD TV_E2E_OUT

# The message texts every scenario expects (ERRORS_TEXT, ADMIN_TEXT, ...).
source "$TV_ROOT/tests/e2e/texts.sh"

export WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

tv_log() { printf '%s\n' "$*" >&2; }

tv_fail() {
  tv_log "FAILED: $*"
  exit 1
}

# The exit code of a scenario that could not run here (as automake's 77).
TV_SKIP_CODE=77

tv_skip() {
  tv_log "SKIPPED: $*"
  exit "$TV_SKIP_CODE"
}

# --- the run: display and template prefix -----------------------------------

tv_check_built() {
  local f
  for f in "$TV_SETUP" "$TV_DRIVER"; do
    [ -f "$f" ] || { tv_log "missing $f: build first (bash scripts/build.sh)"; return 1; }
  done
}

# Starts Xvfb on a free display (it picks the number itself) unless a caller
# already shares one through TV_E2E_DISPLAY.
tv_start_display() {
  if [ -n "${TV_E2E_DISPLAY:-}" ]; then export DISPLAY=$TV_E2E_DISPLAY; return; fi
  local number_file="$TV_E2E_OUT/.display.$$"
  : >"$number_file"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$number_file" >/dev/null 2>&1 &
  TV_XVFB_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$number_file" ] && break
    sleep 0.05
  done
  [ -s "$number_file" ] || { tv_log "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n1 "$number_file")" TV_E2E_DISPLAY=":$(head -n1 "$number_file")"
  rm -f "$number_file"
}

# One template prefix per run: wineboot, no window-manager delays, the
# all-users desktop that Windows has and Wine lacks, user folders that are
# real directories (Wine links them to $HOME, which every copy would share).
tv_make_template() {
  if [ -n "${TV_E2E_TEMPLATE:-}" ] && [ -d "$TV_E2E_TEMPLATE/drive_c" ]; then return; fi
  local template="$TV_E2E_OUT/.template.$$"
  rm -rf "$template"
  (
    export WINEPREFIX=$template
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
  ) || { tv_log "wineboot failed"; return 1; }
  local link
  for link in "$template"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  mkdir -p "$template/drive_c/users/All Users/Desktop"
  export TV_E2E_TEMPLATE=$template
  TV_OWN_TEMPLATE=1
}

# Prepares the display and the template; with "no-wine" only checks the build.
tv_begin_run() {
  mkdir -p "$TV_E2E_OUT/.home" "$TV_E2E_OUT/.tmp"
  export HOME="$TV_E2E_OUT/.home" TMPDIR="$TV_E2E_OUT/.tmp"
  trap tv_end_run EXIT
  tv_check_built || return 1
  [ "${1:-}" == no-wine ] && return 0
  tv_start_display && tv_make_template
}

# Ends only what this shell started: its template and its Xvfb.
tv_end_run() {
  if [ -n "${TV_OWN_TEMPLATE:-}" ]; then
    WINEPREFIX=$TV_E2E_TEMPLATE wineserver -k 2>/dev/null || true
    rm -rf "$TV_E2E_TEMPLATE"
  fi
  if [ -n "${TV_XVFB_PID:-}" ]; then
    kill "$TV_XVFB_PID" 2>/dev/null || true
    wait "$TV_XVFB_PID" 2>/dev/null || true
  fi
  return 0
}

# --- one scenario ---------------------------------------------------------------

tv_winpath() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s\n' "${path//\//\\}"
}

tv_payload_source() {
  local dir
  dir=$(sed -n 's/^TV_PAYLOAD_DIR:[A-Z]*=//p' "$TV_WIN32_BUILD/CMakeCache.txt")
  [ -n "$dir" ] || dir=$TV_WIN32_BUILD/payload-stage
  [ -d "$dir" ] || tv_fail "no packed payload tree at $dir"
  printf '%s\n' "$dir"
}

tv_c() {
  local path=${1#[Cc]:}
  printf '%s/drive_c%s\n' "$WINEPREFIX" "${path//\\//}"
}

tv_prefix() {
  export WINEPREFIX="$TV_SCENARIO_DIR/prefix"
  rm -rf "$WINEPREFIX"
  cp -a "$TV_E2E_TEMPLATE" "$WINEPREFIX"
  mkdir -p "$WINEPREFIX/drive_c/tv"
  cp "${1:-$TV_SETUP}" "$WINEPREFIX/drive_c/tv/tvsetup.exe"
  wineserver -p
}

tv_wine() { wine "$@"; }

tv_stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# Reads the driver's output line by line; on "SHOT NAME" it writes NAME.png
# (under a temporary name first, so the driver never sees half a file).
tv_shoot_lines() {
  local line name
  while IFS= read -r line; do
    line=${line%$'\r'}
    printf '%s\n' "$line"
    if [[ $line == "SHOT "* ]]; then
      name=${line#SHOT }
      import -display "$DISPLAY" -window root "png:$TV_SCENARIO_DIR/.$name.png" &&
        mv "$TV_SCENARIO_DIR/.$name.png" "$TV_SCENARIO_DIR/$name.png"
    fi
  done
}

tv_drive() {
  local n=1
  while [ -e "$TV_SCENARIO_DIR/drive-$n.script" ]; do n=$((n + 1)); done
  local script="$TV_SCENARIO_DIR/drive-$n.script"
  TV_DRIVE_OUT="$TV_SCENARIO_DIR/drive-$n.out"
  cat >"$script"
  wine "$TV_DRIVER" --shots "$(tv_winpath "$TV_SCENARIO_DIR")" --icons "$(tv_winpath "$TV_BOX_ICONS")" \
    "$@" "$(tv_winpath "$script")" \
    | tv_shoot_lines >"$TV_DRIVE_OUT"
  local rc=${PIPESTATUS[0]}
  sed "s/^/  driver: /" "$TV_DRIVE_OUT"
  return "$rc"
}

tv_script_location_page() {
  printf '%s\n' "start 'C:\\tv\\tvsetup.exe${1:+ $1}'" 'wait-window LicenseBox' \
    'check LicenseBox 4' 'click LicenseBox 3' 'wait-window LocationBox'
}

tv_script_custom_page() {
  printf '%s\n' "start 'C:\\tv\\tvsetup.exe /custom'" 'wait-window CustomBox'
}

# The customization page's two labels and two fields all carry the id 1, so
# the driver addresses the fields as ID#N (the N-th control with that id, in
# creation order).
SERVER_FIELD='1#2'
DOC_FIELD='1#4'

# Control 10 is the default-server box, 3 the Next button.
tv_script_custom_copy() {
  tv_script_custom_page
  printf '%s\n' 'check CustomBox 10' "set-text CustomBox $SERVER_FIELD '$1'" 'click CustomBox 3' \
    "expect-box \"Completed\" \"$COMPLETED\" 1" 'expect-exit 0'
}

tv_drive_line() {
  grep -m1 -- "^$1" "$TV_DRIVE_OUT" || tv_fail "no line starting with '$1' in $TV_DRIVE_OUT"
}

tv_metrics() {
  tv_drive <<<'metrics' >/dev/null
  local line
  line=$(tv_drive_line 'METRICS ')
  printf '%s\n' "${line#METRICS }"
}

tv_regedit() { wine regedit /S "$(tv_winpath "$1")"; }

tv_seed_reg() {
  local n=1
  while [ -e "$TV_SCENARIO_DIR/seed-$n.reg" ]; do n=$((n + 1)); done
  local reg="$TV_SCENARIO_DIR/seed-$n.reg"
  { printf 'Windows Registry Editor Version 5.00\r\n\r\n'; sed 's/$/\r/'; } >"$reg"
  tv_regedit "$reg"
}

tv_install_quietly() {
  tv_drive <<EOF
start '${1:-C:\tv\tvsetup.exe} /q'
expect-exit 0 ${2:-60}
EOF
}

tv_reg_query() {
  local out rc=0
  out=$(wine reg query "$@" 2>&1) || rc=$?
  printf '%s\n' "${out//$'\r'/}"
  return "$rc"
}

tv_reg_value() {
  local out
  out=$(tv_reg_query "$1" /v "$2") || return 1
  printf '%s\n' "$out" | awk -v name="$2" '
    { sub(/^    /, "") }
    tolower(substr($0, 1, length(name) + 4)) == tolower(name "    ") {
      rest = substr($0, length(name) + 5); sub(/^[A-Z_]+    /, "", rest); print rest; exit }'
}

tv_reg_export() {
  local raw="$TV_SCENARIO_DIR/.export.reg"
  wine reg export "$1" "$(tv_winpath "$raw")" /y >/dev/null || return 1
  iconv -f UTF-16LE -t UTF-8 "$raw" | sed '1s/^\xEF\xBB\xBF//; s/\r$//' >"$2"
  rm -f "$raw"
}

tv_assert_eq() {
  [ "$1" == "$2" ] && return 0
  tv_log "${3:-value} differs (- expected, + actual):"
  diff -u <(printf '%s\n' "$1") <(printf '%s\n' "$2") | tail -n +3 >&2
  exit 1
}

tv_assert_file_eq() {
  diff -u "$1" "$2" >&2 || tv_fail "$2 differs from $1"
}

# Path checks in the manner of git's test_path_is_missing and friends: each
# fails the scenario with its message and the path it looked at.
tv_path_is_missing() {
  [ ! -e "$1" ] || tv_fail "${2:-a path that should be missing exists}: $1"
}

tv_path_exists() {
  [ -e "$1" ] || tv_fail "${2:-a path that should exist is missing}: $1"
}

tv_path_is_file() {
  [ -f "$1" ] || tv_fail "${2:-not a file}: $1"
}

# --- running a group -------------------------------------------------------------

# Runs one scenario function in a subshell with a timeout; prints PASS or FAIL.
tv_run_scenario() {
  local fn=$1 group=$2
  local id="$group.${fn#scenario_}"
  local dir="$TV_E2E_OUT/$id"
  rm -rf "$dir" && mkdir -p "$dir"
  (
    set -eE
    trap 'tv_log "at ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND"' ERR
    TV_SCENARIO_DIR=$dir
    cd "$dir"
    "$fn"
  ) >"$dir/log.txt" 2>&1 &
  local pid=$! started=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS - started > TV_SCENARIO_TIMEOUT)); then
      echo "TIMEOUT after $TV_SCENARIO_TIMEOUT s" >>"$dir/log.txt"
      [ -d "$dir/prefix" ] && WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null
      kill "$pid" 2>/dev/null
      break
    fi
    sleep 0.1
  done
  local rc=0
  wait "$pid" || rc=$?
  if [ -d "$dir/prefix" ]; then WINEPREFIX="$dir/prefix" tv_stop_wine; fi
  if [ "$rc" -eq "$TV_SKIP_CODE" ]; then
    local reason
    reason=$(sed -n 's/^SKIPPED: //p' "$dir/log.txt" | tail -n1)
    if [ "${TV_CI:-}" == 1 ]; then
      echo "FAIL $id (skipped, and CI must run every scenario: ${reason:-no reason given})"
      return 1
    fi
    echo "SKIP $id (${reason:-no reason given})"
    rm -rf "$dir/prefix"
  elif [ "$rc" -eq 0 ]; then
    echo "PASS $id ($((SECONDS - started)) s)"
    rm -rf "$dir/prefix"
  else
    echo "FAIL $id (see $dir/log.txt)"
    tail -n 40 "$dir/log.txt" | sed 's/^/    /'
  fi
  return "$rc"
}

tv_main() {
  local group
  group=$(basename "$0" .sh)
  group=${group#test_}
  local fn filter failed=0 passed=0 skipped=0 selected chosen=() wine=no-wine rc
  for fn in $(declare -F | awk '$3 ~ /^scenario_/ {print $3}'); do
    selected=$(($# == 0))
    for filter in "$@"; do [[ $fn == *"$filter"* ]] && selected=1; done
    ((selected)) || continue
    chosen+=("$fn")
    # Groups that never make a prefix need neither a display nor a template.
    declare -f "$fn" | grep -q tv_prefix && wine=
  done
  tv_begin_run $wine || { echo "FAIL $group (harness could not start)"; exit 1; }
  for fn in "${chosen[@]}"; do
    # Not in a condition: that would switch off set -e inside the scenario.
    tv_run_scenario "$fn" "$group"
    rc=$?
    case $rc in
      0) passed=$((passed + 1)) ;;
      "$TV_SKIP_CODE") skipped=$((skipped + 1)) ;;
      *) failed=$((failed + 1)) ;;
    esac
  done
  echo "SUMMARY $group: $passed passed, $failed failed, $skipped skipped"
  # A filter that chose nothing ran nothing: that is no pass.
  ((${#chosen[@]} > 0)) || { echo "FAIL $group (no scenario matched: $*)"; return 1; }
  ((failed == 0))
}
