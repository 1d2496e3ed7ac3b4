// Window procedures of the three page classes and the uninstaller hand-off.
#pragma once
#include <windows.h>

namespace tv {
LRESULT CALLBACK licence_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK location_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK custom_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the uninstaller against Windows; returns the process exit code.
int run_uninstall();
}  // namespace tv
