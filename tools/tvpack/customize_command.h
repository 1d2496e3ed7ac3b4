// `tvpack customize INSTALLER [--server NAME [--lock 0|1|2]] [--doc PATH] [-o OUT]`:
// the customization page's copy without a window, byte for byte the same.
#pragma once

namespace tv::tvpack {
// args are the words after "customize". Writes OUT (by default INSTALLER with
// ".exe" replaced by "-custom.exe") and prints its name. On failure prints one
// line to stderr and returns 2 (bad arguments, or a choice the page refuses),
// 1 (the installer cannot be read or the copy written; no partial copy is
// left) or 4 (the installer has no customization block: already customized).
int run_customize(int argc, char** argv);
}  // namespace tv::tvpack
