#pragma once
#include <windows.h>

namespace tv {
// Start-up: process-wide state, classes, resources, the option, the
// administrator prompt, then the uninstaller or the first page and the
// message loop. Returns the process exit code.
int run_installer(HINSTANCE instance);
}  // namespace tv
