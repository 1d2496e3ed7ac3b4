// Entry point of tvsetup.exe: only wires start-up to the process exit.
#include <windows.h>

#include "shell/installer_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return tv::run_installer(instance);
}
