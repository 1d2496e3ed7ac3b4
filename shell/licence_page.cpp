/*
 * The licence page's logic with no window calls: the licence text is cut into list entries, the
 * control positions and painted sentences are computed from the given sizes, and commands are
 * mapped to actions.
 */
#include "shell/licence_page.h"

namespace tv {

namespace {
constexpr char kCr = 13;
constexpr int kMargin = 20;
}  // namespace

std::optional<std::string_view> next_licence_entry(std::string_view text, size_t* offset) {
  const size_t start = *offset;
  if (start >= text.size()) return std::nullopt;
  size_t end = start;
  while (end < text.size() && text[end] != kCr && end - start < kMaxLicenceLine) ++end;
  if (end < text.size() && text[end] == kCr) {
    // The byte after a CR is skipped whatever it is (normally the LF).
    *offset = end + 2 < text.size() ? end + 2 : text.size();
  } else {
    // A full entry that goes on, or the text's end.
    *offset = end;
  }
  return text.substr(start, end - start);
}

LicenceLayout licence_layout(int w, int hp, LayoutUnits units) {
  const int row = button_row_y(hp, units);
  const int height = button_height(units);
  // The list has a fixed top of 72 and a height of 260, whatever hp is.
  return {
      .list = {kMargin, 72, w - 44, 260},
      .cancel = row_button(w, hp, units, 1, kMargin),
      .next = row_button(w, hp, units, 2, kMargin),
      .accept = {kMargin, row, 30 * units.cw, height},
  };
}

std::array<PaintedText, 2> licence_sentences(int painted_line_height) {
  const int l = painted_line_height;
  return {{
      {kMargin, l,
       u"Before installing this software you must read and understand the complete license "
       u"agreement."},
      {kMargin, 3 * l + 5, u"Click the box at the bottom if you agree with the license agreement."},
  }};
}

LicenceAction licence_command(unsigned notification, unsigned id) {
  // Non-zero notifications, such as the list's selection changes, are ignored.
  if (notification != 0) return LicenceAction::kNothing;
  switch (id) {
    case licence_id::kCancel:
      return LicenceAction::kQuit;
    case licence_id::kNext:
      return LicenceAction::kNext;
    default:
      return LicenceAction::kNothing;
  }
}

}  // namespace tv
