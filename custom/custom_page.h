// The customization page's logic, apart from its window: the controls it
// creates, how its check boxes and radio buttons answer clicks, and the checks
// that Next makes before the customized copy is written.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window/page_layout.h"

namespace tv {

// Control ids. The two labels and the two fields all share the id 1.
namespace custom_id {
constexpr uint16_t kShared = 1;
constexpr uint16_t kCancel = 2;
constexpr uint16_t kNext = 3;
constexpr uint16_t kServerBox = 10;
constexpr uint16_t kDocumentationBox = 11;
constexpr uint16_t kLockRadio0 = 100;
constexpr uint16_t kLockRadio2 = 102;
}  // namespace custom_id

// The longest text either field may hold, in characters (one byte each in
// the block).
constexpr size_t kMaxCustomText = 78;

// One child control as the pages create it: class, text, style, id and place.
struct ControlSpec {
  const char16_t* window_class;
  const char16_t* text;
  uint32_t style;
  uint16_t id;
  ControlBox box;
};

// The roles of the eleven controls, in creation order (indexes into the
// array that custom_page_controls returns).
namespace custom_control {
enum Role {
  kServerBox, kServerLabel, kServerField, kLockRadio0, kLockRadio1, kLockRadio2,
  kDocumentationBox, kDocumentationLabel, kDocumentationField, kCancel, kNext, kCount
};
}  // namespace custom_control

// The eleven controls in creation order, for a page created w x hp (outer
// sizes) with the layout units of its own window's default font. Cancel and
// Next form the button row, 20 from the right edge.
std::array<ControlSpec, custom_control::kCount> custom_page_controls(int w, int hp,
                                                                  LayoutUnits units);

// The three painted sentences, drawn at x 20 and y 10, 30, 50.
constexpr std::array<PaintedText, 3> kCustomPageSentences = {{
    {20, 10, u"This option creates a customized copy of the Lexor installer."},
    {20, 30, u"Choose the options you wish to customize below.  Select the NEXT"},
    {20, 50, u"button when you are ready to create the customized setup program."}}};

// What the page shows that clicks change: the two check marks (each box also
// enables its label, field and, for the server, the three radio buttons) and
// the lock mode, which is the index of the checked radio button.
struct CustomPageState {
  bool server_checked = false;
  bool documentation_checked = false;
  uint8_t lock_mode = 0;
  bool operator==(const CustomPageState&) const = default;
};

enum class CustomPageAction { kNone, kQuit, kNext };

// Handles WM_COMMAND: anything but a notification code of 0 is ignored, and so
// is every id the page does not know. Updates the state for the boxes and the
// radio buttons (a radio click while the server box is unchecked changes
// nothing) and says whether Cancel or Next was pressed.
CustomPageAction on_custom_command(uint16_t notification, uint16_t id, CustomPageState& state);

// A refusal of Next: a message box that leaves the page open.
struct CustomRefusal {
  std::u16string text;
  std::u16string_view title;
  uint32_t style;
  bool operator==(const CustomRefusal&) const = default;
};

// The checks of Next, in the page's order: the documentation path (when its box
// is checked) before the server name (when its box is checked), then that at
// least one was chosen. Texts are the fields' texts as typed; each must be
// non-empty, hold only characters the block can carry (block_text.h) and at
// most 78 of them. nullopt means go on with the copy, whose 8-bit texts are
// to_block_bytes of the typed ones.
std::optional<CustomRefusal> check_customization(bool documentation_checked,
                                                 std::u16string_view documentation,
                                                 bool server_checked, std::u16string_view server);

}  // namespace tv
