/*
 * Keeps the process-wide App in a function-local static, opens top-level pages at its rectangle
 * and ends the message loop with its exit code.
 */
#include "window/app_win.h"

namespace tv {

App& app() {
  // Built on the first call; every caller shares this one object.
  static App state;
  return state;
}

HWND create_page(const wchar_t* window_class, std::u16string_view title, void* create_parameter) {
  const std::u16string text(title);
  const PageRect& r = app().rect;
  HWND page = CreateWindowExW(0, window_class, wide(text), WS_VISIBLE | WS_DLGFRAME | WS_SYSMENU,
                              r.x, r.y, r.width, r.height, nullptr, nullptr, app().instance,
                              create_parameter);
  ShowWindow(page, SW_SHOWNORMAL);
  UpdateWindow(page);
  return page;
}

void quit_program() { PostQuitMessage(app().exit_code); }

}  // namespace tv
