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
  std::u16string all_users_desktop;  // empty: no shortcut is looked for
  std::u16string windows_directory;  // "windir", for the refusal of system places
  // Further well-known folders that are never emptied (Program Files, ProgramData,
  // the Users folder, the profile, Desktop, Documents ...), as the platform names them.
  std::vector<std::u16string> protected_folders;
  // No completion message ("/uninstall /q"); every other message is as always.
  bool silent = false;
};

// Runs the uninstall and returns the process exit code:
// 0 (kExitOk) when it completed with its message, when nothing is registered
//   (the uninstall keys or the Lexor entry are absent) or when the entry names
//   no install directory (InstallLocation absent or empty);
// 3 (kExitUninstallIncomplete) when it ended earlier with the product still
//   registered: a key refused, an InstallLocation too long for its buffer, a
//   directory that is not an installation (after an error message), an install
//   directory that cannot be listed, Tavrine/Corvelle/2.0 missing, or the
//   version key or the entry that cannot be deleted.
// Each step reached is noted in the run log through context.messages.
int uninstall(UninstallContext& context);

}  // namespace tv
