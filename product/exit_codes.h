// The process exit codes that deployment tools read (documented in README.md).
#pragma once

namespace tv {
constexpr int kExitOk = 0;                   // done, or the user chose to stop
constexpr int kExitInstallFailed = 1;        // "Installation Errors" was shown, or no whole uninstaller copy
constexpr int kExitNewerInstalled = 2;       // a newer release is registered
constexpr int kExitUninstallIncomplete = 3;  // the uninstall ended with something left
constexpr int kExitCustomizeFailed = 4;      // no customized copy was written
constexpr int kExitCustomizeRefused = 4;     // /custom on a customized image
}  // namespace tv
