/*
 * Checks the installer's customization page: the controls that custom_page_controls lays out for a
 * page size and font metrics, the sentences above them, how on_custom_command turns clicks into a
 * CustomPageState and an action, and the order in which check_customization refuses the two text
 * fields. The command tests replay clicks from a default state through after_clicks, so each case
 * depends on the order of its ids.
 */
#include "custom/custom_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {
namespace {

TEST(CustomPageControls, ClassesStylesIdsAndPlaces) {
  // Rows follow the vector's order: the server box, its label and field, the three radios, the
  // documentation box with its label and field, then the two buttons. 0x58000000 differs from
  // 0x50000000 only by WS_DISABLED, so everything under a box starts disabled. Ids 10 and 11 are
  // the boxes, 100 to 102 the radios, 2 and 3 the buttons, and every label and field shares id 1.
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
  // With a 500 by 400 page and metrics {7, 16}, the last two rows are the button row traced in
  // ButtonRowFollowsThePageSizeAndFont.
  const auto controls = custom_page_controls(500, 400, {7, 16});
  ASSERT_EQ(controls.size(), std::size(kExpected));
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlSpec& c = controls[i];
    const auto& e = kExpected[i];
    EXPECT_EQ(std::u16string(c.window_class), e.window_class) << i;
    EXPECT_EQ(c.style, e.style) << i;
    EXPECT_EQ(c.box.x, e.x) << i;
    EXPECT_EQ(c.box.y, e.y) << i;
    EXPECT_EQ(c.box.width, e.width) << i;
    EXPECT_EQ(c.box.height, e.height) << i;
    EXPECT_EQ(c.id, e.id) << i;
  }
}

TEST(CustomPageControls, Texts) {
  // Indexed like kExpected above; the two fields start empty.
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
  const auto controls = custom_page_controls(500, 400, {7, 16});
  for (size_t i = 0; i < controls.size(); ++i)
    EXPECT_EQ(std::u16string(controls[i].text), kTexts[i]) << i;
}

TEST(CustomPageControls, ButtonRowFollowsThePageSizeAndFont) {
  // The rows agree with these rules. Each button is 8 character widths wide and one and a half
  // lines high, with the half line truncated. Cancel sits 20 from the right edge, Next directly
  // left of it, and both tops are four lines above the bottom. For 500x400 with {6, 13}: width 48,
  // height 13 + 6 = 19, Cancel x 500 − 48 − 20 = 432, Next x 432 − 48 = 384, y 400 − 52 = 348.
  const struct {
    int width, height, cw, line;
    int cancel_x, next_x, y, button_width, button_height;
  } kCases[] = {
      {500, 400, 7, 16, 424, 368, 336, 56, 24},
      {500, 400, 6, 13, 432, 384, 348, 48, 19},  // L / 2 truncates
      {640, 480, 8, 15, 556, 492, 420, 64, 22},
  };
  for (const auto& c : kCases) {
    const auto controls = custom_page_controls(c.width, c.height, {c.cw, c.line});
    // kCancel and kNext index the vector, so they must match rows 9 and 10 of the first test.
    const ControlSpec& cancel = controls[custom_control::kCancel];
    const ControlSpec& next = controls[custom_control::kNext];
    EXPECT_EQ(cancel.box.x, c.cancel_x) << c.cw << "/" << c.line;
    EXPECT_EQ(next.box.x, c.next_x) << c.cw << "/" << c.line;
    for (const ControlSpec* b : {&cancel, &next}) {
      EXPECT_EQ(b->box.y, c.y);
      EXPECT_EQ(b->box.width, c.button_width);
      EXPECT_EQ(b->box.height, c.button_height);
    }
  }
}

// The sentences sit at x 20, 20 apart from y 10, above the first box at y 80.
TEST(CustomPageSentences, TextsAndPlaces) {
  const struct {
    int x, y;
    const char16_t* text;
  } kExpected[] = {
      {20, 10, u"This option creates a customized copy of the Lexor installer."},
      {20, 30, u"Choose the options you wish to customize below.  Select the NEXT"},
      {20, 50, u"button when you are ready to create the customized setup program."},
  };
  ASSERT_EQ(kCustomPageSentences.size(), std::size(kExpected));
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(kCustomPageSentences[i].x, kExpected[i].x) << i;
    EXPECT_EQ(kCustomPageSentences[i].y, kExpected[i].y) << i;
    EXPECT_EQ(kCustomPageSentences[i].text, kExpected[i].text) << i;
  }
}

// Runs clicks (control ids, notification 0) from the page's initial state.
CustomPageState after_clicks(std::initializer_list<uint16_t> ids) {
  // A default-constructed state is the page's initial state, as the empty case expects. Every
  // click must report kNone, so ids 2 and 3 cannot appear in these sequences.
  CustomPageState state;
  for (uint16_t id : ids) EXPECT_EQ(on_custom_command(0, id, state), CustomPageAction::kNone);
  return state;
}

TEST(CustomPageCommands, BoxesAndRadioButtons) {
  // The state reads {server box, documentation box, radio index}. Id 10 toggles the first field
  // and id 11 the second. Ids 100 to 102 set the index to 0 to 2, but only while the server box is
  // checked.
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

// Only notification 0 acts: ids 2 and 3 answer kQuit and kNext. Any other notification leaves
// every id without an action and the state untouched.
TEST(CustomPageCommands, CancelQuitsNextProceedsOtherNotificationsAreIgnored) {
  CustomPageState state;
  EXPECT_EQ(on_custom_command(0, 2, state), CustomPageAction::kQuit);
  EXPECT_EQ(on_custom_command(0, 3, state), CustomPageAction::kNext);
  for (const uint16_t notification : {1, 5, 0x0300, 0x0400}) {
    for (const uint16_t id : {2, 3, 10, 11, 101}) {
      // A checked server box means a radio click would change the state if nonzero notifications
      // were not ignored.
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

// The cases fix this order. With nothing checked, the information box is shown. Otherwise the
// documentation path is checked before the server. Within a checked field, an unstorable character
// is refused ahead of the length check; 78 characters pass and 79 fail. An unchecked field is
// skipped whatever it holds.
TEST(CustomPageNext, RefusalsInOrder) {
  const std::u16string s78(78, 's'), s79(79, 's'), d78(78, 'd'), d79(79, 'd');
  // 78 characters of Latin-1 fit, though their UTF-8 form is twice as long.
  const std::u16string e78(78, u'\u00E9');
  // The first unstorable character is named. Here that is U+0159, ahead of U+010D later in the
  // path, and the server's U+20AC is never reached because the documentation path is refused
  // first.
  const CustomRefusal doc_hook{
      u"The documentation path cannot hold the character \"\u0159\" (U+0159): only Western "
      u"European (Latin-1) characters can be stored in the installer.",
      u"Bad Documentation Path", mb::kIconError};
  const CustomRefusal server_euro{
      u"The server name cannot hold the character \"\u20AC\" (U+20AC): only Western European "
      u"(Latin-1) characters can be stored in the installer.",
      u"Bad Server Name", mb::kIconError};
  // A character outside the Basic Multilingual Plane is named as one code point, not as its two
  // UTF-16 units.
  const CustomRefusal server_emoji{
      u"The server name cannot hold the character \"\U0001F600\" (U+1F600): only Western "
      u"European (Latin-1) characters can be stored in the installer.",
      u"Bad Server Name", mb::kIconError};
  const CustomRefusal doc_empty{std::u16string(kDocEmpty), u"Bad Documentation Path", mb::kIconError};
  const CustomRefusal doc_long{std::u16string(kDocLong), u"Bad Documentation Path", mb::kIconError};
  const CustomRefusal server_empty{std::u16string(kServerEmpty), u"Bad Server Name", mb::kIconError};
  const CustomRefusal server_long{std::u16string(kServerLong), u"Bad Server Name", mb::kIconError};
  const CustomRefusal nothing{std::u16string(kNothing), u"Customization Required", mb::kIconInformation};
  // For U+0000 and a lone U+D800, the quotes stay empty while the code point is still given, as
  // the last cases expect.
  const struct {
    bool doc_checked;
    std::u16string doc;
    bool server_checked;
    std::u16string server;
    std::optional<CustomRefusal> expected;
  } kCases[] = {
      {false, u"", false, u"", nothing},
      {true, u"", true, u"", doc_empty},  // the documentation path is checked first
      {true, d79, true, u"", doc_long},
      {true, u"", false, u"srv01", doc_empty},
      {true, d78, false, u"", std::nullopt},
      {true, d79, false, u"", doc_long},
      {false, u"", true, u"", server_empty},
      {false, u"", true, s78, std::nullopt},
      {false, u"", true, s79, server_long},
      {true, u"\\\\host\\docs", true, u"", server_empty},
      {true, u"\\\\host\\docs", true, s79, server_long},
      {true, d78, true, s78, std::nullopt},
      // Text typed in a field whose box is unchecked is not looked at.
      {false, d79, true, u"srv01", std::nullopt},
      {true, u"x", false, s79, std::nullopt},
      {true, u" u", false, u"", std::nullopt},
      // Characters the block cannot carry, named; the documentation path first.
      {true, e78, true, e78, std::nullopt},
      {true, u"\\\\srv\\Dokumentation\\H\u00E4nde", false, u"", std::nullopt},
      {true, u"\\\\srv\\P\u0159\u00EDru\u010Dka", true, u"\u20AC", doc_hook},
      {true, u"docs", true, u"srv\u20AC", server_euro},
      {false, u"", true, u"\U0001F600x", server_emoji},
      {true, u"d", true, std::u16string(1, u'\0'), CustomRefusal{
           u"The server name cannot hold the character \"\" (U+0000): only Western European "
           u"(Latin-1) characters can be stored in the installer.", u"Bad Server Name", mb::kIconError}},
      {true, std::u16string(1, u'\xD800') + u"x", false, u"", CustomRefusal{
           u"The documentation path cannot hold the character \"\" (U+D800): only Western "
           u"European (Latin-1) characters can be stored in the installer.", u"Bad Documentation Path", mb::kIconError}},
      // A text that is too long and holds an unstorable character is refused for the character.
      {false, u"", true, s79 + u"\u0159", CustomRefusal{
           u"The server name cannot hold the character \"\u0159\" (U+0159): only Western European "
           u"(Latin-1) characters can be stored in the installer.", u"Bad Server Name", mb::kIconError}},
  };
  // A case passes only when the whole optional matches, so an accepted input must give
  // std::nullopt.
  for (const auto& c : kCases) {
    EXPECT_EQ(check_customization(c.doc_checked, c.doc, c.server_checked, c.server), c.expected)
        << c.doc_checked << " '" << to_utf8(c.doc) << "' " << c.server_checked << " '"
        << to_utf8(c.server) << "'";
  }
}

}  // namespace
}  // namespace tv
