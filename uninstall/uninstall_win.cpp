// The uninstaller against Windows: the real registry, files and message boxes,
// and the folders this machine names as its own, which are never emptied.
#include "platform/win32/places_win.h"
#include "platform/win32/win32_platform.h"
#include "uninstall/uninstall.h"
#include "uninstall/uninstall_win.h"
#include "window/app_win.h"

namespace tv {

int run_uninstall(bool silent) {
  Win32Registry registry;
  Win32Files files;
  Win32Messages messages(nullptr);
  Win32Places places;
  UninstallContext context{registry, files, messages, places, app().all_users_desktop, silent};
  return uninstall(context).exit_code;
}

}  // namespace tv
