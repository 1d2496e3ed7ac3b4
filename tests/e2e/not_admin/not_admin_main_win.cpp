// Entry point of tvsetup-not-admin.exe, a test build of tvsetup.exe whose
// platform answers "not an administrator", so that the administrator prompt
// can be driven under Wine (where IsUserAnAdmin always answers yes). The
// shipped image is linked from shell/main_win.cpp and has no such switch.
#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "product/release.h"
#include "shell/installer_win.h"

namespace {

// Kept in the image so that the image tests can tell the two builds apart.
[[gnu::used]] const char kTestBuildMarker[] = "TV TEST BUILD: NOT AN ADMINISTRATOR";

class NotAnAdministrator : public tv::Win32Environment {
 public:
  bool is_user_an_admin() override { return false; }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The same run log as the shipped entry point writes.
  tv::process_log().begin(tv::local_time(), tv::release::kTitleWithVersion,
                          tv::u16(GetCommandLineW()));
  NotAnAdministrator environment;
  const int exit_code = tv::run_installer(instance, environment);
  tv::process_log().end(exit_code);
  return exit_code;
}
