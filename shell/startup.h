// Start-up decisions as plain functions: the command-line option, what
// start-up goes on with (the administrator prompt, the refusal of /custom),
// and the all-users desktop.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/messages.h"

namespace tv {

enum class Option { kInstall, kCustom, kNoCheck, kQuiet, kUninstall };

// Decides the one option from the 8-bit command-line tail (what follows the
// program name and its blanks). Only the start of the tail is read.
Option decide_option(std::string_view tail);

// True for a tail that decides /uninstall and holds a further " /q" after the
// option, compared ignoring the case of A to Z ("/uninstall /q", "/UNINSTALL
// /quiet"): the silent uninstall, which ends without its completion message.
bool is_silent_uninstall(std::string_view tail);

// The 8-bit tail of a command line: after the program name (quoted or not)
// and the blanks that follow it.
std::string_view command_line_tail(std::string_view command_line);

// Where start-up goes once the option is read and the user was asked.
enum class FirstStep { kCustomPage, kLicencePage, kUninstall, kEnd };

struct StartupPlan {
  FirstStep step = FirstStep::kEnd;
  bool quiet = false;     // /q: the pages wait for nobody
  bool no_check = false;  // /nocheck: no look for an earlier installation
  bool silent = false;    // /uninstall /q: no completion message
  int exit_code = 0;      // the process's code when step is kEnd
};

// Start-up's course for the 8-bit command-line tail. /custom never asks about
// rights: on a customized image (customized) it shows the refusal and ends
// with kExitCustomizeRefused, otherwise it opens the customization page. Every
// other option asks environment.is_user_an_admin() and, for a user who is not
// one, shows the administrator prompt through messages; only NO ends (code 0).
StartupPlan plan_startup(std::string_view tail, bool customized, Environment& environment,
                         Messages& messages);

// Longest all-users desktop path (the buffer holds 259 characters and a NUL).
constexpr size_t kMaxDesktopPath = 259;

// USERPROFILE's parent directory followed by "\All Users\Desktop". A value
// longer than 259 characters (it does not fit the 260-character buffer), or a
// result longer than 259 characters, gives an empty path: no shortcut is
// written or removed rather than one at a cut path.
std::u16string all_users_desktop(std::u16string_view userprofile);

}  // namespace tv
