// What every page shares: the button-face background and the control colouring.
#pragma once
#include <windows.h>

namespace tv {
// Fills the invalid rectangle with the button-face brush; returns the paint DC
// with black text, transparent background and ANSI_VAR_FONT selected.
HDC begin_page_paint(HWND page, PAINTSTRUCT* paint);
// WM_CTLCOLORBTN/DLG/STATIC on the licence and customization pages.
LRESULT colour_control(HWND page, HDC dc);
}  // namespace tv
