/*
 * Centres the 500 by 400 page, clamping each coordinate to 0..0xFFFF.
 */
#include "window/page_layout.h"

namespace tv {

PageRect page_rect(int full_screen_width, int full_screen_height) {
  PageRect rect;
  const int x = full_screen_width / 2 - 500 / 2;
  const int y = full_screen_height / 2 - 400 / 2;
  // A 1920-wide screen gives 960 - 250 = 710; a 400-wide one gives -50, stored as 0.
  rect.x = static_cast<uint16_t>(x < 0 ? 0 : (x > 0xFFFF ? 0xFFFF : x));
  rect.y = static_cast<uint16_t>(y < 0 ? 0 : (y > 0xFFFF ? 0xFFFF : y));
  return rect;
}

}  // namespace tv
