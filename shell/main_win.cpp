// Entry point of tvsetup.exe: only wires start-up to the process exit.
#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "shell/installer_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  tv::Win32Environment environment;
  return tv::run_installer(instance, environment);
}
