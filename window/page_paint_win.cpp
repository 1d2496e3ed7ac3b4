/*
 * Prepares page painting and control colouring on the shared button-face brush held in App.
 */
#include "window/page_paint_win.h"

#include "window/app_win.h"

namespace tv {

HDC begin_page_paint(HWND page, PAINTSTRUCT* paint) {
  HDC dc = BeginPaint(page, paint);
  FillRect(dc, &paint->rcPaint, app().face_brush);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  return dc;
}

LRESULT colour_control(HWND page, HDC dc) {
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  // Unrealizing lets the new brush origin, the page's client origin in screen coordinates, take
  // effect when the brush is next selected.
  UnrealizeObject(app().face_brush);
  POINT origin = {0, 0};
  ClientToScreen(page, &origin);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  return reinterpret_cast<LRESULT>(app().face_brush);
}

}  // namespace tv
