// Control creation and measuring shared by the pages.
#pragma once
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "window/page_layout.h"

namespace tv {
// cw and L of the page's own window DC, measured with no font selected.
LayoutUnits measure_page_units(HWND page);
// L' of a paint DC that has ANSI_VAR_FONT selected.
int painted_line_height(HDC dc);
// A child control of the page at box, given ANSI_VAR_FONT with redraw on.
HWND create_control(HWND page, const wchar_t* window_class, const wchar_t* text, DWORD style,
                    int id, ControlBox box);
// Draws each sentence whole at its place.
template <typename Sentences>
void draw_sentences(HDC dc, const Sentences& sentences) {
  for (const PaintedText& s : sentences)
    TextOutW(dc, s.x, s.y, wide_units(s.text), static_cast<int>(s.text.size()));
}
}  // namespace tv
