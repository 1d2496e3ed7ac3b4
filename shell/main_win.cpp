// Entry point of tvsetup.exe: only wires start-up to the process exit, with
// the run log's first and last lines around it.
#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "product/release.h"
#include "shell/installer_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const wchar_t* command_line = GetCommandLineW();
  tv::process_log().begin(tv::local_time(), tv::release::kTitleWithVersion,
                          tv::u16(command_line));
  tv::Win32Environment environment;
  const int exit_code = tv::run_installer(instance, environment);
  tv::process_log().end(exit_code);
  return exit_code;
}
