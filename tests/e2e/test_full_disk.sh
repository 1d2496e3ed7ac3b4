#!/usr/bin/env bash
# A real full disk under Wine: drive E: is a small file system of its own (a
# tmpfs mounted by the test, as root, and removed after it), sized so that the
# uninstaller copy and every payload file but the last fit and the client
# executable, the last record, fills it half way. An installation into
# E:\Lexor from the wizard must stop with the file error, "Installation
# Errors" and exit code 1, and leave the release registered with the files
# written up to the failing one, nothing rolled back; the uninstaller then
# removes what was written. (The install directory is a folder on the small
# drive, not the mount point itself: the uninstaller refuses to empty a
# mounted volume's folder, as it refuses any link.) The same drive, made
# smaller or with few inodes, shows the messages of the uninstaller copy, of
# a payload folder and of the customized copy that no other scenario can
# provoke. Where no file system can be mounted each scenario ends as SKIP, not
# PASS (and fails in CI).
source "$(dirname "$0")/lib.sh"

DIR='E:\Lexor'
ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexor'
VERSION_KEY='HKLM\Software\Tavrine\Corvelle\2.0\20180316'
PAGE=4096

pages() { echo $((($1 + PAGE - 1) / PAGE)); }

# Mounting needs root and the right to mount (a container may forbid it).
mount_refusal() {
  [ "$(id -u)" -eq 0 ] || { echo "not root"; return; }
  local probe
  probe=$(mktemp -d)
  if ! mount -t tmpfs -o size=${PAGE} tmpfs "$probe" 2>/dev/null; then
    echo "mount -t tmpfs is not permitted here"
  else
    umount "$probe"
  fi
  rmdir "$probe"
}

# The payload's files in archive order: "SIZE NAME" lines from tvpack list.
payload_files() {
  "$TV_TVPACK" list "$TV_SETUP" | awk '$1 == "file" { size = $2; $1 = ""; $2 = ""; sub(/^ +/, ""); print size " " $0 }'
}

unmount_install_directory() {
  tv_stop_wine
  umount "$MOUNT" 2>/dev/null || umount -l "$MOUNT" 2>/dev/null || true
}

# Drive E: of this scenario's prefix (made first) a tmpfs mounted with
# OPTIONS (size=..., nr_inodes=...) at $MOUNT, unmounted when the scenario ends.
mount_drive_e() {
  local refusal
  refusal=$(mount_refusal)
  [ -z "$refusal" ] || tv_skip "$refusal"
  MOUNT=$TV_SCENARIO_DIR/disk
  mkdir -p "$MOUNT"
  ln -sfn "$MOUNT" "$WINEPREFIX/dosdevices/e:"
  mount -t tmpfs -o "$1" tmpfs "$MOUNT"
  trap unmount_install_directory EXIT
  trap 'unmount_install_directory; exit 143' TERM
  tv_log "drive E: is a tmpfs with $1"
}

# A path for the driver's double quotes: backslashes doubled.
driver_text() { printf '%s\n' "${1//\\/\\\\}"; }

scenario_install_on_a_full_drive_fails_with_112_and_uninstalls() {
  tv_prefix
  local installed
  # Room for the uninstaller copy and every file before the last, and half of
  # the last (tmpfs counts whole pages per file; directories take none).
  local -a sizes names
  local size name room
  while read -r size name; do
    sizes+=("$size")
    names+=("$name")
  done < <(payload_files)
  local last=$((${#names[@]} - 1))
  ((last >= 1)) || tv_fail "the payload needs at least two files"
  room=$(pages "$(stat -c %s "$TV_SETUP")")
  for ((i = 0; i < last; i++)); do room=$((room + $(pages "${sizes[i]}"))); done
  local half=$(($(pages "${sizes[last]}") / 2))
  ((half >= 1)) || tv_fail "the last file must span two pages or more"
  room=$((room + half))
  mount_drive_e "size=$((room * PAGE))"
  installed=$MOUNT/Lexor
  tv_log "$room pages; ${names[last]} gets about $half of its $(pages "${sizes[last]}")"

  # Backslashes doubled for the driver's double quotes.
  local failing="$DIR\\${names[last]}"
  failing=${failing//\\/\\\\}
  tv_drive <<EOF
$(tv_script_location_page)
set-text LocationBox 1 '$DIR'
click LocationBox 3
expect-box "Install Error" "Unable to create/write file: $failing\nError 112, Installation aborted." 1 60
expect-box "Installation Errors" "$ERRORS_TEXT" 1
expect-exit 1 30
EOF
  tv_stop_wine
  df -k "$MOUNT" | tail -n1 >&2

  # Registered before the extraction, and nothing rolled back.
  tv_assert_eq "$DIR" "$(tv_reg_value "$ENTRY_KEY" InstallLocation)" InstallLocation
  tv_reg_query "$VERSION_KEY" >/dev/null || tv_fail "no version key"
  cmp "$TV_SETUP" "$installed/tvsetup.exe" || tv_fail "the uninstaller copy is not whole"
  local expected
  expected=$(tv_payload_source)
  for ((i = 0; i < last; i++)); do
    cmp "$expected/${names[i]//\\//}" "$installed/${names[i]//\\//}" || tv_fail "${names[i]} is not whole"
  done
  local written=0
  [ -f "$installed/${names[last]}" ] && written=$(stat -c %s "$installed/${names[last]}")
  ((written < sizes[last])) || tv_fail "${names[last]} was written whole on a full disk"
  tv_log "${names[last]}: $written of ${sizes[last]} bytes on disk"
  [ ! -e "$(tv_c 'C:\users\All Users\Desktop\Lexor Client.lnk')" ] ||
    tv_fail "a shortcut to a client that was not written"

  # The uninstaller removes what was written (the running copy stays, as
  # Windows keeps a running image; the directory is the mount point).
  wineserver -p
  tv_drive <<EOF
start 'E:\Lexor\tvsetup.exe /uninstall'
expect-box "Uninstall Complete" "$UNINSTALLED_TEXT" 1 60
expect-exit 0 30
EOF
  tv_stop_wine
  local left
  left=$(cd "$MOUNT" && find . -mindepth 1 | sort | tr '\n' ' ')
  tv_log "left on drive E: after the uninstall: ${left:-nothing}"
  case "$left" in
    '' | './Lexor ./Lexor/tvsetup.exe ') ;;
    *) tv_fail "left after the uninstall: $left" ;;
  esac
  if tv_reg_query "$ENTRY_KEY" >/dev/null; then tv_fail "the uninstall entry stays"; fi
  if tv_reg_query "$VERSION_KEY" >/dev/null; then tv_fail "the version key stays"; fi
  tv_stop_wine
}

# The wizard's installation into E:\Lexor, expecting the boxes on stdin (each
# expect-box followed by its expect-icon) and exit code 1.
install_expecting() {
  tv_drive <<EOF
$(tv_script_location_page)
set-text LocationBox 1 '$DIR'
click LocationBox 3
$(cat)
expect-box "Installation Errors" "$ERRORS_TEXT" 1
expect-icon error
expect-exit 1 30
EOF
}

# A drive with room for half the uninstaller copy: "Installation not
# complete" (an information box: the run goes on), then the payload's first
# file fails on the full drive.
scenario_uninstaller_copy_on_a_full_drive_is_not_complete() {
  tv_prefix
  local first_file
  first_file=$(payload_files | head -n1)
  first_file=$(driver_text "$DIR\\${first_file#* }")
  mount_drive_e "size=$(($(pages "$(stat -c %s "$TV_SETUP")") / 2 * PAGE))"
  install_expecting <<EOF
expect-box "Installation not complete" "$UNINSTALLER_WRITE_TEXT" 1 60
expect-icon information
expect-box "Install Error" "Unable to create/write file: $first_file\nError 112, Installation aborted." 1 60
expect-icon error
EOF
  tv_stop_wine
  [ -f "$MOUNT/Lexor/tvsetup.exe" ] || tv_fail "no uninstaller copy was begun"
  (($(stat -c %s "$MOUNT/Lexor/tvsetup.exe") < $(stat -c %s "$TV_SETUP"))) ||
    tv_fail "the uninstaller copy was written whole on a full drive"
}

# A drive with inodes for its root, the install folder and the uninstaller
# copy (and the files that come before the first folder of the payload): the
# payload's first folder cannot be made, "Create Directory Error".
scenario_payload_folder_on_a_drive_without_inodes() {
  tv_prefix
  local kind name before=0 first_dir=
  while read -r kind name; do
    if [ "$kind" == dir ]; then first_dir=$name; break; fi
    before=$((before + 1))
  done < <("$TV_TVPACK" list "$TV_SETUP" | awk '{ k = $1; $1 = ""; if (k == "file") $2 = ""; sub(/^ +/, ""); print k " " $0 }')
  [ -n "$first_dir" ] || tv_fail "the payload has no folder"
  local shown
  shown=$(driver_text "$DIR\\$first_dir")
  mount_drive_e "size=$((2 * ($(stat -c %s "$TV_SETUP") + 1048576))),nr_inodes=$((3 + before))"
  install_expecting <<EOF
expect-box "Create Directory Error" "$CREATE_DIRECTORY_TEXT$shown" 1 60
expect-icon error
EOF
  tv_stop_wine
  cmp "$TV_SETUP" "$MOUNT/Lexor/tvsetup.exe" || tv_fail "the uninstaller copy is not whole"
  tv_path_is_missing "$MOUNT/Lexor/${first_dir//\\//}" "the folder was made"
}

# /custom of an installer on a drive with room for itself and half a copy:
# "File IO error", exit 4, and no part of the copy left.
scenario_customized_copy_on_a_full_drive_leaves_nothing() {
  tv_prefix
  local image_pages
  image_pages=$(pages "$(stat -c %s "$TV_SETUP")")
  mount_drive_e "size=$(((image_pages + image_pages / 2) * PAGE))"
  mkdir "$MOUNT/tv"
  cp "$TV_SETUP" "$MOUNT/tv/tvsetup.exe"
  tv_drive <<EOF
start 'E:\tv\tvsetup.exe /custom'
wait-window CustomBox
check CustomBox 10
set-text CustomBox $SERVER_FIELD 'srv01'
click CustomBox 3
expect-box "File IO error" "$COPY_WRITE_TEXT" 1 60
expect-icon error
expect-exit 4 30
EOF
  tv_stop_wine
  tv_path_is_missing "$MOUNT/tv/tvsetup-custom.exe" "a part of the copy is left"
  cmp "$TV_SETUP" "$MOUNT/tv/tvsetup.exe" || tv_fail "the installer changed"
}

tv_main "$@"
