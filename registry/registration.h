// Registration of this release under HKLM\Software\Tavrine\Corvelle\2.0, the
// version check against earlier releases, the settings carry-over, the
// customization block, and the uninstall entry; and the previous-installation
// probe.
#pragma once
#include <cstdint>
#include <string>

#include "custom/block.h"
#include "platform/messages.h"
#include "platform/outcome.h"
#include "platform/registry.h"

namespace tv {

// The step a registration stops at when a newer release is registered.
constexpr std::u16string_view kNewerReleaseStep = u"a newer release is registered";

struct RegistrationInput {
  std::u16string install_directory;    // without its trailing separator
  std::u16string client_program_path;  // install directory + "\tvmgr.exe"
  Block block;                         // the running image's customization block
  uint32_t estimated_size_kib = 0;     // the payload and the uninstaller copy, in KiB
};

// The uninstaller's command line with the program path quoted, so that a
// directory with blanks names one program: "<dir>\tvsetup.exe" followed by options.
std::u16string quoted_uninstaller_command(std::u16string_view install_directory,
                                          std::u16string_view options);

// The number registration's outcome has always had in the run log: 0
// registered, 5 a newer release is registered, 10 a registry failure.
int registration_code(const Outcome& outcome);

// Registers the release. The outcome's exit code is 0 when registered,
// kExitNewerInstalled after the "Newer Version" message (step
// kNewerReleaseStep), or kExitInstallFailed after its message, if any, with
// the key that failed and its Windows error. A value that cannot be set stops
// nothing.
// Message boxes have no owner. The uninstall entry holds DisplayName,
// DisplayIcon, UninstallString and InstallLocation, in this order, then
// DisplayVersion, Publisher, EstimatedSize, NoModify, NoRepair and
// QuietUninstallString for deployment tools and the installed-programs list.
Outcome register_release(Registry& registry, Messages& messages, const RegistrationInput& input);

// True when HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall opens and
// either its Lexor entry or HKLM\Software\Tavrine\Corvelle opens (KEY_READ).
bool previous_installation(Registry& registry);

}  // namespace tv
