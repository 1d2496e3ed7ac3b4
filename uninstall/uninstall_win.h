// The uninstaller's entry against Windows.
#pragma once
#include <windows.h>

namespace tv {
// Runs the uninstaller against Windows; returns the process exit code. silent:
// no completion message (the "/uninstall /q" of deployment tools).
int run_uninstall(bool silent);
}  // namespace tv
