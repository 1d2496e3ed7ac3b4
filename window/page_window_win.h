// The message skeleton the pages share: each page keeps its state in one
// object owned by its window (GWLP_USERDATA) and names the messages it answers
// in a table; every other message goes to DefWindowProcW.
#pragma once
#include <windows.h>

#include <memory>
#include <span>
#include <string_view>

#include "window/app_win.h"
#include "window/page_paint_win.h"

namespace tv {

// One message a page answers, and its handler; the handler's result is the
// window procedure's.
template <typename Page>
struct PageRoute {
  UINT message;
  LRESULT (*handle)(Page& page, HWND window, WPARAM wparam, LPARAM lparam);
};

// A message the page takes and does nothing with (DefWindowProcW never sees it).
template <typename Page>
LRESULT ignore_message(Page&, HWND, WPARAM, LPARAM) {
  return 0;
}

// WM_SIZE on the licence and location pages: the whole page is painted again.
template <typename Page>
LRESULT invalidate_page(Page&, HWND window, WPARAM, LPARAM) {
  InvalidateRect(window, nullptr, TRUE);
  return 0;
}

// WM_CLOSE on the licence and location pages: the program ends.
template <typename Page>
LRESULT quit_on_close(Page&, HWND, WPARAM, LPARAM) {
  quit_program();
  return 0;
}

// WM_CTLCOLORBTN/DLG/STATIC: the controls on the button-face background.
template <typename Page>
LRESULT colour_page_control(Page&, HWND window, WPARAM wparam, LPARAM) {
  return colour_control(window, reinterpret_cast<HDC>(wparam));
}

// The page's state, or nullptr before WM_NCCREATE and after WM_NCDESTROY.
template <typename Page>
Page* page_state(HWND window) {
  return reinterpret_cast<Page*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The body of a page's window procedure. At WM_NCCREATE the window takes the
// state object out of its create parameter (a std::unique_ptr<Page>*, see
// open_page) and keeps it until WM_NCDESTROY, where it is deleted; in between
// the first route for the message handles it. A handler that destroys the
// window must not touch its state afterwards.
template <typename Page>
LRESULT dispatch_page_message(std::span<const PageRoute<Page>> routes, HWND window, UINT message,
                              WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* state = static_cast<std::unique_ptr<Page>*>(created->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state->release()));
  } else if (message == WM_NCDESTROY) {
    delete page_state<Page>(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  } else if (Page* page = page_state<Page>(window)) {
    for (const PageRoute<Page>& route : routes)
      if (route.message == message) return route.handle(*page, window, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Creates a page of window_class (whose procedure dispatches for Page) with a
// fresh state; a window that never got to WM_NCCREATE leaves it to be freed
// here. Returns the page, or nullptr when it was not created or destroyed
// itself while being created.
template <typename Page>
HWND open_page(const wchar_t* window_class, std::u16string_view title) {
  auto state = std::make_unique<Page>();
  return create_page(window_class, title, &state);
}

}  // namespace tv
