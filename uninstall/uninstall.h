// The uninstaller: removes the installed tree (never leaving it), the desktop
// shortcut, this release's version key and the uninstall entry.
#pragma once
#include <string>

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/outcome.h"
#include "platform/places.h"
#include "platform/registry.h"

namespace tv {

struct UninstallContext {
  Registry& registry;
  Files& files;
  Messages& messages;
  Places& places;  // where the registered folder leads, and the system's own folders
  std::u16string all_users_desktop;  // empty: no shortcut is looked for
  // No completion message ("/uninstall /q"); every other message is as always.
  bool silent = false;
};

// Runs the uninstall; the outcome's exit code is the process's:
// 0 (kExitOk) when it completed with its message, when nothing is registered
//   (the uninstall keys or the Lexor entry are absent) or when the entry names
//   no install directory (InstallLocation absent or empty);
// 3 (kExitUninstallIncomplete) when it ended earlier with the product still
//   registered: a key refused, an InstallLocation too long for its buffer, a
//   directory that the location rule refuses (after an error message naming
//   it), an install directory that cannot be listed, Tavrine/Corvelle/2.0 missing, or the
//   version key or the entry that cannot be deleted; the outcome then names
//   that step and the Windows error that stopped it, if any.
// Each step reached is noted in the run log through context.messages.
Outcome uninstall(UninstallContext& context);

}  // namespace tv
