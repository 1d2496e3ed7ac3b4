#include "custom/custom_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {
namespace {

TEST(CustomPageControls, ClassesStylesIdsAndPlaces) {
  const struct {
    const char16_t* window_class;
    uint32_t style;
    int x, y, width, height;
    uint16_t id;
  } kExpected[] = {
      {u"button", 0x50000002, 20, 80, 300, 20, 10},
      {u"static", 0x58000000, 39, 100, 300, 20, 1},
      {u"edit", 0x58800080, 40, 120, 380, 20, 1},
      {u"button", 0x58000004, 60, 146, 300, 20, 100},
      {u"button", 0x58000004, 60, 166, 300, 20, 101},
      {u"button", 0x58000004, 60, 186, 300, 20, 102},
      {u"button", 0x50000002, 20, 240, 300, 20, 11},
      {u"static", 0x58000000, 40, 260, 300, 20, 1},
      {u"edit", 0x58800080, 40, 280, 380, 20, 1},
      {u"button", 0x50000000, 424, 336, 56, 24, 2},
      {u"button", 0x50000000, 368, 336, 56, 24, 3},
  };
  const auto controls = custom_page_controls(500, 400, 7, 16);
  ASSERT_EQ(controls.size(), std::size(kExpected));
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlSpec& c = controls[i];
    const auto& e = kExpected[i];
    EXPECT_EQ(std::u16string(c.window_class), e.window_class) << i;
    EXPECT_EQ(c.style, e.style) << i;
    EXPECT_EQ(c.x, e.x) << i;
    EXPECT_EQ(c.y, e.y) << i;
    EXPECT_EQ(c.width, e.width) << i;
    EXPECT_EQ(c.height, e.height) << i;
    EXPECT_EQ(c.id, e.id) << i;
  }
}

TEST(CustomPageControls, Texts) {
  const char16_t* kTexts[] = {u"Default Lexor server to use",
                              u"Default Server name or IP address:",
                              u"",
                              u"Allow contents of server field to be changed",
                              u"Display server field but lock its contents",
                              u"Hide server field",
                              u"Documentation Path",
                              u"URL or absolute path to documentation files:",
                              u"",
                              u"Cancel",
                              u"Next >"};
  const auto controls = custom_page_controls(500, 400, 7, 16);
  for (size_t i = 0; i < controls.size(); ++i)
    EXPECT_EQ(std::u16string(controls[i].text), kTexts[i]) << i;
}

TEST(CustomPageControls, ButtonRowFollowsThePageSizeAndFont) {
  const struct {
    int width, height, cw, line;
    int cancel_x, next_x, y, button_width, button_height;
  } kCases[] = {
      {500, 400, 7, 16, 424, 368, 336, 56, 24},
      {500, 400, 6, 13, 432, 384, 348, 48, 19},  // L / 2 truncates
      {640, 480, 8, 15, 556, 492, 420, 64, 22},
  };
  for (const auto& c : kCases) {
    const auto controls = custom_page_controls(c.width, c.height, c.cw, c.line);
    const ControlSpec& cancel = controls[custom_control::kCancel];
    const ControlSpec& next = controls[custom_control::kNext];
    EXPECT_EQ(cancel.x, c.cancel_x) << c.cw << "/" << c.line;
    EXPECT_EQ(next.x, c.next_x) << c.cw << "/" << c.line;
    for (const ControlSpec* b : {&cancel, &next}) {
      EXPECT_EQ(b->y, c.y);
      EXPECT_EQ(b->width, c.button_width);
      EXPECT_EQ(b->height, c.button_height);
    }
  }
}

// Runs clicks (control ids, notification 0) from the page's initial state.
CustomPageState after_clicks(std::initializer_list<uint16_t> ids) {
  CustomPageState state;
  for (uint16_t id : ids) EXPECT_EQ(on_custom_command(0, id, state), CustomPageAction::kNone);
  return state;
}

TEST(CustomPageCommands, BoxesAndRadioButtons) {
  const struct {
    std::initializer_list<uint16_t> clicks;
    CustomPageState expected;
  } kCases[] = {
      {{}, {false, false, 0}},
      {{10}, {true, false, 0}},
      {{10, 10}, {false, false, 0}},
      {{11}, {false, true, 0}},
      {{11, 11, 11}, {false, true, 0}},
      {{10, 102}, {true, false, 2}},
      {{10, 101, 101}, {true, false, 1}},  // a second click on the checked radio
      {{10, 102, 100}, {true, false, 0}},
      // Unchecking the server box keeps the lock mode; checking it again shows it.
      {{10, 102, 10}, {false, false, 2}},
      {{10, 102, 10, 10}, {true, false, 2}},
      // Radio clicks while the server box is unchecked change nothing.
      {{101}, {false, false, 0}},
      {{10, 101, 10, 102}, {false, false, 1}},
      // Unknown ids, the shared id of labels and fields, and ids just past the radios.
      {{1, 4, 12, 99, 103, 0xFFFF}, {false, false, 0}},
  };
  for (const auto& c : kCases) {
    std::string trace;
    for (uint16_t id : c.clicks) trace += std::to_string(id) + " ";
    EXPECT_EQ(after_clicks(c.clicks), c.expected) << trace;
  }
}

TEST(CustomPageCommands, CancelQuitsNextProceedsOtherNotificationsAreIgnored) {
  CustomPageState state;
  EXPECT_EQ(on_custom_command(0, 2, state), CustomPageAction::kQuit);
  EXPECT_EQ(on_custom_command(0, 3, state), CustomPageAction::kNext);
  for (const uint16_t notification : {1, 5, 0x0300, 0x0400}) {
    for (const uint16_t id : {2, 3, 10, 11, 101}) {
      CustomPageState s{true, false, 0};
      EXPECT_EQ(on_custom_command(notification, id, s), CustomPageAction::kNone);
      EXPECT_EQ(s, (CustomPageState{true, false, 0})) << notification << " " << id;
    }
  }
}

constexpr std::u16string_view kDocEmpty =
    u"You have selected to change the documentation path yet have not provided a new path "
    u"specification.  You must enter the path to locate the documentation in the window provided.";
constexpr std::u16string_view kDocLong = u"The documentation path must be less than 79 characters";
constexpr std::u16string_view kServerEmpty =
    u"Server name or IP address must be provided when setting the default server.";
constexpr std::u16string_view kServerLong = u"The server name must be less than 79 characters";
constexpr std::u16string_view kNothing =
    u"You must select a customization before pressing the NEXT-> button.  If you do not wish to "
    u"customize the install program then choose CANCEL instead.";

TEST(CustomPageNext, RefusalsInOrder) {
  const std::string s78(78, 's'), s79(79, 's'), d78(78, 'd'), d79(79, 'd');
  const CustomRefusal doc_empty{kDocEmpty, u"Bad Documentation Path", mb::kIconError};
  const CustomRefusal doc_long{kDocLong, u"Bad Documentation Path", mb::kIconError};
  const CustomRefusal server_empty{kServerEmpty, u"Bad Server Name", mb::kIconError};
  const CustomRefusal server_long{kServerLong, u"Bad Server Name", mb::kIconError};
  const CustomRefusal nothing{kNothing, u"Customization Required", mb::kIconInformation};
  const struct {
    bool doc_checked;
    std::string doc;
    bool server_checked;
    std::string server;
    std::optional<CustomRefusal> expected;
  } kCases[] = {
      {false, "", false, "", nothing},
      {true, "", true, "", doc_empty},  // the documentation path is checked first
      {true, d79, true, "", doc_long},
      {true, "", false, "srv01", doc_empty},
      {true, d78, false, "", std::nullopt},
      {true, d79, false, "", doc_long},
      {false, "", true, "", server_empty},
      {false, "", true, s78, std::nullopt},
      {false, "", true, s79, server_long},
      {true, "\\\\host\\docs", true, "", server_empty},
      {true, "\\\\host\\docs", true, s79, server_long},
      {true, d78, true, s78, std::nullopt},
      // Text typed in a field whose box is unchecked is not looked at.
      {false, d79, true, "srv01", std::nullopt},
      {true, "x", false, s79, std::nullopt},
      {true, " ", false, "", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(check_customization(c.doc_checked, c.doc, c.server_checked, c.server), c.expected)
        << c.doc_checked << " '" << c.doc << "' " << c.server_checked << " '" << c.server << "'";
  }
}

}  // namespace
}  // namespace tv
