#pragma once
#include <windows.h>

#include "platform/environment.h"

namespace tv {
// Start-up: process-wide state, classes, resources, the option, the
// administrator prompt, then the uninstaller or the first page and the
// message loop. environment answers USERPROFILE and whether the user is an
// administrator. Returns the process exit code.
int run_installer(HINSTANCE instance, Environment& environment);
}  // namespace tv
