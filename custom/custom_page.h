// The customization page's logic, apart from its window: the controls it
// creates, how its check boxes and radio buttons answer clicks, and the checks
// that Next makes before the customized copy is written.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// One child control as CreateWindowExW takes it.
struct ControlSpec {
  const char16_t* window_class;
  const char16_t* text;
  uint32_t style;
  int x, y, width, height;
  uint16_t id;
};

// The roles of the eleven controls, in creation order (indexes into the
// array that custom_page_controls returns).
namespace custom_control {
enum Role {
  kServerBox, kServerLabel, kServerField, kLockRadio0, kLockRadio1, kLockRadio2,
  kDocumentationBox, kDocumentationLabel, kDocumentationField, kCancel, kNext, kCount
};
}  // namespace custom_control

// The eleven controls in creation order, for a page created width x height
// (outer sizes) whose default font has character width cw and line height
// line (height plus external leading). Cancel and Next form the button row.
std::array<ControlSpec, custom_control::kCount> custom_page_controls(int width, int height, int cw,
                                                                  int line);

// The three painted lines, drawn at x 20 and y 10, 30, 50.
constexpr std::array<std::u16string_view, 3> kCustomPageLines = {
    u"This option creates a customized copy of the Lexor installer.",
    u"Choose the options you wish to customize below.  Select the NEXT",
    u"button when you are ready to create the customized setup program."};
constexpr int kCustomPageLineX = 20;
constexpr std::array<int, 3> kCustomPageLineY = {10, 30, 50};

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
