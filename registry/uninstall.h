// The uninstaller: removes the installed tree (never leaving it), the desktop
// shortcut, this release's version key and the uninstall entry.
#pragma once
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/registry.h"

namespace tv {

struct UninstallContext {
  Registry& registry;
  Files& files;
  Messages& messages;
  std::u16string all_users_desktop;
  std::u16string windows_directory;  // "windir", for the refusal of system places
  // Further well-known folders that are never emptied (Program Files, ProgramData,
  // the Users folder, the profile, Desktop, Documents ...), as the platform names them.
  std::vector<std::u16string> protected_folders;
};

// Returns the process exit code: 0 when completed or nothing was registered,
// 3 when it ended before the completion message with something left.
int uninstall(UninstallContext& context);

}  // namespace tv
