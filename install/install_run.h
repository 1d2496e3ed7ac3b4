// The installation run: from the Install button to the completion message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "custom/block.h"
#include "payload/archive.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/places.h"
#include "platform/registry.h"
#include "platform/shortcut.h"

namespace tv {

// What the location page's status line shows; written by the run only.
struct InstallProgress {
  int install_state = 0;           // 0 before the run, 1 verifying, 2 writing
  int32_t verification_progress = 0;
  bool upgrade = false;
  std::u16string target_path;
  uint32_t file_counter = 0;
};

// What the run reaches in the page: the directory field and its buttons, and
// the synchronous repaint of the status line.
class RunView {
 public:
  virtual ~RunView() = default;
  virtual std::u16string directory_text() = 0;
  virtual void disable_buttons() = 0;
  virtual void repaint() = 0;
};

struct InstallContext {
  Files& files;
  Registry& registry;
  Messages& messages;   // owned by the location page
  Messages& registration_messages;  // registration's boxes, which have no owner
  Environment& environment;
  Places& places;       // where the typed directory leads, and the system's own folders
  Shortcuts& shortcuts;
  RunView& view;
  ArchiveView archive;
  Block block;
  std::u16string all_users_desktop;  // empty: no shortcut is made
  bool quiet = false;
  bool no_check = false;
};

enum class RunOutcome {
  kDirectoryRefused,  // the page stays; the user may correct and press Install again
  kCompleted,         // exit 0
  kFailed,            // "Installation Errors" shown; exit 1
  kNewerInstalled,    // registration refused; exit 2
  kUninstallerMissing,  // completed, but the uninstaller copy was not written whole; exit 1
};

// Longest image path and target path the run forms; a longer one is refused
// at its step, never cut.
constexpr size_t kMaxRunPath = 255;
// Longest install directory (the directory field's limit).
constexpr size_t kMaxInstallDirectory = 100;

// The whole run, from reading the directory field to the completion message.
// Every message goes through context.messages, and so does a note of each
// step reached, for the run log; nothing is rolled back. The progress is left
// as the run last set it.
RunOutcome run_installation(InstallContext& context, InstallProgress& progress);

}  // namespace tv
