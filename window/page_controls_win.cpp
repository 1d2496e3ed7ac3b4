/*
 * Measures layout units from a page's font and creates the page's child controls, each given the
 * stock ANSI_VAR_FONT.
 */
#include "window/page_controls_win.h"

#include "window/app_win.h"

namespace tv {

LayoutUnits measure_page_units(HWND page) {
  HDC dc = GetDC(page);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // The window DC is given back right after measuring, so each call takes and returns one DC.
  ReleaseDC(page, dc);
  return {metrics.tmAveCharWidth, metrics.tmHeight + metrics.tmExternalLeading};
}

int painted_line_height(HDC dc) {
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

HWND create_control(HWND page, const wchar_t* window_class, const wchar_t* text, DWORD style,
                    int id, ControlBox box) {
  // The id travels in the menu argument, which for a child window is its control identifier.
  HWND control = CreateWindowExW(0, window_class, text, style, box.x, box.y, box.width,
                                 box.height, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 app().instance, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), TRUE);
  return control;
}

}  // namespace tv
