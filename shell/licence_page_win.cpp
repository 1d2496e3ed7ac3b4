// The licence page (LocationBox's predecessor). Minimal until the wizard lands:
// paints its background and ends the program when closed.
#include "shell/app_win.h"
#include "shell/page_paint_win.h"
#include "shell/pages_win.h"

namespace tv {

LRESULT CALLBACK licence_page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      begin_page_paint(page, &paint);
      EndPaint(page, &paint);
      return 0;
    }
    case WM_CLOSE:
      quit_program();
      return 0;
    case WM_DESTROY:
      return 0;
  }
  return DefWindowProcW(page, message, wparam, lparam);
}

}  // namespace tv
