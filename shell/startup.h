// Start-up decisions as plain functions: the command-line option, the
// all-users desktop and the page rectangle.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

// Longest all-users desktop path (the buffer holds 259 characters and a NUL).
constexpr size_t kMaxDesktopPath = 259;

// USERPROFILE's parent directory followed by "\All Users\Desktop". A value
// longer than 259 characters (it does not fit the 260-character buffer), or a
// result longer than 259 characters, gives an empty path: no shortcut is
// written or removed rather than one at a cut path.
std::u16string all_users_desktop(std::u16string_view userprofile);

struct PageRect {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 500;
  uint16_t height = 400;
};

// 500 x 400 centred on the full-screen area. A screen smaller than the page
// puts the page at 0 on that axis, so the title bar stays reachable.
PageRect page_rect(int full_screen_width, int full_screen_height);

}  // namespace tv
