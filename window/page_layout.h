// Layout shared by the pages, as plain formulas: the page rectangle, the units
// measured from a page's own font and the button row that every page places
// its push buttons and check box on.
#pragma once
#include <cstdint>
#include <string_view>

namespace tv {

// cw: the average character width; line: the height plus the external leading.
struct LayoutUnits {
  int cw = 0;
  int line = 0;
};

struct ControlBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ControlBox&) const = default;
};

// A sentence drawn at (x, y) in the page's client area.
struct PaintedText {
  int x = 0;
  int y = 0;
  std::u16string_view text;
};

// The button row lies at Hp - 4L; its controls are L + L/2 high.
constexpr int button_row_y(int hp, LayoutUnits units) { return hp - 4 * units.line; }
constexpr int button_height(LayoutUnits units) { return units.line + units.line / 2; }
// Push buttons are 8 characters wide.
constexpr int button_width(LayoutUnits units) { return 8 * units.cw; }

// The push button in slot (1 = rightmost) of the row, given the page's right margin.
constexpr ControlBox row_button(int w, int hp, LayoutUnits units, int slot, int right_margin) {
  return {w - 8 * slot * units.cw - right_margin, button_row_y(hp, units), button_width(units),
          button_height(units)};
}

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
