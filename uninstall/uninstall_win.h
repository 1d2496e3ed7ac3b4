// The uninstaller's entry against Windows.
#pragma once
#include <windows.h>

namespace tv {
// Runs the uninstaller against Windows; returns the process exit code.
int run_uninstall();
}  // namespace tv
