// The installation run: from the Install button to the completion message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "custom/block.h"
#include "payload/archive.h"
#include "payload/install_paths.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/outcome.h"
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

// The steps an installation run stops at (Outcome::step), besides
// registration's own (registration.h). Each but the first two comes with the
// Windows error of the call that failed, when one did.
namespace install_step {
// Exit 1 in quiet mode; in the wizard the page stays for another try.
constexpr std::u16string_view kDirectoryRefused = u"the install directory is refused";
constexpr std::u16string_view kCorrupt = u"the archive is corrupt";
constexpr std::u16string_view kInstallDirectory = u"the install directory cannot be created";
constexpr std::u16string_view kPayload = u"a payload file or directory cannot be written";
// The run went to its end, completion message included, but left a product
// that its uninstall command cannot remove: exit 1.
constexpr std::u16string_view kUninstallerCopy = u"the uninstaller copy is not written whole";
}  // namespace install_step

// The whole run, from reading the directory field to the completion message:
// exit code 0 when it completed, kExitNewerInstalled when registration found
// a newer release, kExitInstallFailed otherwise ("Installation Errors" shown,
// except for a refused directory or a missing uninstaller copy), with the
// step and its Windows error. Every message goes through context.messages,
// and so does a note of each step reached, for the run log, ending with the
// step that stopped the run; nothing is rolled back. The progress is left as
// the run last set it.
Outcome run_installation(InstallContext& context, InstallProgress& progress);

}  // namespace tv
