// Process-wide state of tvsetup.exe, written by start-up before the first
// window exists and read by the pages, the installation run and the uninstaller.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "payload/archive.h"
#include "platform/win32/wide_text.h"
#include "window/page_layout.h"

namespace tv {

struct App {
  HINSTANCE instance = nullptr;
  HBRUSH face_brush = nullptr;  // button-face brush, never released
  std::u16string all_users_desktop;
  ArchiveView archive;          // resource 500, in place in the mapped image
  std::string_view licence;     // resource 501, in place in the mapped image
  PageRect rect;
  bool quiet = false;
  bool no_check = false;
  int exit_code = 0;            // what the process reports when the loop ends
};

App& app();

// Creates a top-level page (WS_VISIBLE | WS_DLGFRAME | WS_SYSMENU) at the page
// rectangle, then shows and updates it. create_parameter reaches the page's
// WM_NCCREATE and WM_CREATE (open_page passes the page's state there).
HWND create_page(const wchar_t* window_class, std::u16string_view title, void* create_parameter);

// Ends the message loop; the process exits with app().exit_code.
void quit_program();

}  // namespace tv
