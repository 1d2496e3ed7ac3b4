/*
 * Builds the customization page's control list, turns its WM_COMMAND clicks into state changes or
 * actions, and checks the typed texts before Next may go on. The window adapter creates the
 * controls from custom_page_controls in role order, passes a copy of the page state to
 * on_custom_command, and calls check_customization with the field texts on Next. None of the three
 * touches a window: each takes plain values and returns its answer, leaving every window call to
 * the adapter.
 */
#include "custom/custom_page.h"

#include "custom/block_text.h"
#include "platform/win_types.h"

namespace tv {

namespace {

// Window and control style bits, as the API defines them.
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kDisabled = 0x08000000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kAutoHScroll = 0x80;
constexpr uint32_t kCheckBox = 0x2;
constexpr uint32_t kRadioButton = 0x4;
constexpr uint32_t kPushButton = 0x0;

// Check boxes start enabled while labels, fields and radios start disabled, because both boxes
// start unchecked; a box click later enables its group.
constexpr uint32_t kBoxStyle = kChild | kVisible | kCheckBox;
constexpr uint32_t kLabelStyle = kChild | kVisible | kDisabled;
// kAutoHScroll lets the field scroll sideways, so text wider than the visible 380 units can still
// be typed.
constexpr uint32_t kFieldStyle = kChild | kVisible | kDisabled | kBorder | kAutoHScroll;
constexpr uint32_t kRadioStyle = kChild | kVisible | kDisabled | kRadioButton;
constexpr uint32_t kButtonStyle = kChild | kVisible | kPushButton;

constexpr std::u16string_view kBadDocumentation = u"Bad Documentation Path";
constexpr std::u16string_view kBadServer = u"Bad Server Name";

// Counts UTF-16 code units: 78 passes and 79 is refused, matching the "less than 79 characters"
// messages.
bool too_long(std::u16string_view text) { return text.size() > kMaxCustomText; }

// A character the block cannot carry, named so the user can find it.
std::optional<CustomRefusal> unstorable(std::u16string_view text, std::u16string_view field,
                                        std::u16string_view title) {
  // The refusal names the character through describe_character and carries the caller's title, so
  // the server and documentation fields give their own boxes.
  const std::optional<char32_t> c = first_unstorable_character(text);
  if (!c) return std::nullopt;
  return CustomRefusal{std::u16string(u"The ") + std::u16string(field) + u" cannot hold the character " +
                           describe_character(*c) +
                           u": only Western European (Latin-1) characters can be stored in the installer.",
                       title, mb::kIconError};
}

}  // namespace

std::array<ControlSpec, custom_control::kCount> custom_page_controls(int w, int hp,
                                                                  LayoutUnits units) {
  using namespace custom_id;
  // One margin for both buttons keeps Cancel (slot 1) and Next (slot 2) in a single row.
  constexpr int kRightMargin = 20;
  // Entries must stay in custom_control::Role order, since the adapter stores each control's
  // handle at that index; the middle radio's id is kLockRadio0 + 1 (101), so a radio id minus
  // kLockRadio0 is its lock mode, 0 to 2.
  return {{
      {u"button", u"Default Lexor server to use", kBoxStyle, kServerBox, {20, 80, 300, 20}},
      {u"static", u"Default Server name or IP address:", kLabelStyle, kShared, {39, 100, 300, 20}},
      {u"edit", u"", kFieldStyle, kShared, {40, 120, 380, 20}},
      {u"button", u"Allow contents of server field to be changed", kRadioStyle, kLockRadio0,
       {60, 146, 300, 20}},
      {u"button", u"Display server field but lock its contents", kRadioStyle, kLockRadio0 + 1,
       {60, 166, 300, 20}},
      {u"button", u"Hide server field", kRadioStyle, kLockRadio2, {60, 186, 300, 20}},
      {u"button", u"Documentation Path", kBoxStyle, kDocumentationBox, {20, 240, 300, 20}},
      {u"static", u"URL or absolute path to documentation files:", kLabelStyle, kShared,
       {40, 260, 300, 20}},
      {u"edit", u"", kFieldStyle, kShared, {40, 280, 380, 20}},
      {u"button", u"Cancel", kButtonStyle, kCancel, row_button(w, hp, units, 1, kRightMargin)},
      {u"button", u"Next >", kButtonStyle, kNext, row_button(w, hp, units, 2, kRightMargin)},
  }};
}

CustomPageAction on_custom_command(uint16_t notification, uint16_t id, CustomPageState& state) {
  // For buttons, code 0 is a click; edit fields send non-zero codes as their text changes, so
  // typing never reaches the switch.
  if (notification != 0) return CustomPageAction::kNone;
  switch (id) {
    case custom_id::kCancel:
      return CustomPageAction::kQuit;
    case custom_id::kNext:
      return CustomPageAction::kNext;
    case custom_id::kServerBox:
      // The boxes are plain check boxes, not auto ones, so the control does not toggle itself; the
      // caller passes the current mark in and shows the flipped value.
      state.server_checked = !state.server_checked;
      return CustomPageAction::kNone;
    case custom_id::kDocumentationBox:
      state.documentation_checked = !state.documentation_checked;
      return CustomPageAction::kNone;
  }
  // The radio buttons are disabled while the server box is unchecked; a click
  // that arrives anyway (sent by another program) must not move the lock mode.
  if (id >= custom_id::kLockRadio0 && id <= custom_id::kLockRadio2 && state.server_checked)
    state.lock_mode = static_cast<uint8_t>(id - custom_id::kLockRadio0);
  return CustomPageAction::kNone;
}

std::optional<CustomRefusal> check_customization(bool documentation_checked,
                                                 std::u16string_view documentation,
                                                 bool server_checked, std::u16string_view server) {
  // Order matters: documentation refusals come before server ones, and each field runs empty, then
  // unstorable, then length, so an over-long text holding a bad character is refused for the
  // character.
  if (documentation_checked) {
    if (documentation.empty())
      return CustomRefusal{
          u"You have selected to change the documentation path yet have not provided a new path "
          u"specification.  You must enter the path to locate the documentation in the window "
          u"provided.",
          kBadDocumentation, mb::kIconError};
    if (auto refusal = unstorable(documentation, u"documentation path", kBadDocumentation)) return refusal;
    if (too_long(documentation))
      return CustomRefusal{u"The documentation path must be less than 79 characters",
                           kBadDocumentation, mb::kIconError};
  }
  if (server_checked) {
    if (server.empty())
      return CustomRefusal{
          u"Server name or IP address must be provided when setting the default server.",
          kBadServer, mb::kIconError};
    if (auto refusal = unstorable(server, u"server name", kBadServer)) return refusal;
    if (too_long(server))
      return CustomRefusal{u"The server name must be less than 79 characters", kBadServer,
                           mb::kIconError};
  }
  // Only reached when every checked field passed, so with neither box checked this information
  // box, not an error, is the only refusal.
  if (!documentation_checked && !server_checked)
    return CustomRefusal{
        u"You must select a customization before pressing the NEXT-> button.  If you do not wish "
        u"to customize the install program then choose CANCEL instead.",
        u"Customization Required", mb::kIconInformation};
  // A field whose box is unchecked is never looked at, so an empty or bad text there does not stop
  // the copy.
  return std::nullopt;
}

}  // namespace tv
