// The uninstaller against Windows. Nothing is removed until the uninstaller lands.
#include "shell/exit_codes.h"
#include "shell/pages_win.h"

namespace tv {
int run_uninstall() { return kExitOk; }
}  // namespace tv
