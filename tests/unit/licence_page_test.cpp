// The licence page's logic: list entries, layout, sentences and commands.
#include "shell/licence_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tv {
namespace {

// Calls next_licence_entry until it returns nothing, and each call advances the offset. Every
// entry is checked: the offset must stay within the text and the entry must be no longer than
// kMaxLicenceLine. A text of n bytes cannot give more than n + 1 entries while the offset keeps
// moving, so the loop stops past that count instead of hanging.
std::vector<std::string> entries(std::string_view text) {
  std::vector<std::string> out;
  size_t offset = 0;
  while (const auto entry = next_licence_entry(text, &offset)) {
    EXPECT_LE(offset, text.size());
    EXPECT_LE(entry->size(), kMaxLicenceLine);
    out.emplace_back(*entry);
    if (out.size() > text.size() + 1) break;  // would never end
  }
  return out;
}

// The cases show an entry being cut at 89 characters. For example, 89 'a' plus 'b' and then CR LF
// gives the 89 'a' first, then "b", then the next line. 178 'c' with no line end gives exactly two
// entries and no empty third one.
TEST(LicenceEntries, Table) {
  const std::string l89(89, 'a');
  const std::string l90 = l89 + "b";
  const struct {
    std::string text;
    std::vector<std::string> expected;
  } kCases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\r\n\r\nx\r\n", {"", "", "x"}},
      {"lost\rXkept\r\n", {"lost", "kept"}},  // the byte after CR goes whatever it is
      {"no end", {"no end"}},
      {"a\r\nlast", {"a", "last"}},
      {"ends with cr\r", {"ends with cr"}},
      {"\r", {""}},
      {l89 + "\r\n", {l89}},
      {l90 + "\r\nnext\r\n", {l89, "b", "next"}},
      {std::string(178, 'c'), {std::string(89, 'c'), std::string(89, 'c')}},
      {std::string(179, 'c') + "\r\n", {std::string(89, 'c'), std::string(89, 'c'), "c"}},
      {std::string("nul\0inside\r\n", 12), {std::string("nul\0inside", 10)}},
  };
  // The text size is streamed because a failing text may hold CR, LF or NUL and would print
  // unreadably.
  for (const auto& c : kCases) EXPECT_EQ(entries(c.text), c.expected) << c.text.size();
}

// The file is read in binary mode so that its CR LF pairs reach the parser untranslated.
TEST(LicenceEntries, SampleLicenceGivesSeventyEightEntries) {
  std::ifstream in(std::string(TV_SOURCE_DIR) + "/resources/licence.txt", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(text.empty());
  const std::vector<std::string> list = entries(text);
  EXPECT_EQ(list.size(), 78u);
  // Entry by entry, the lines of the text without their CR LF.
  std::string joined;
  // Joining the entries back together matches the file only if every line ends in CR LF and no
  // line was cut at the length limit.
  for (const std::string& line : list) joined += line + "\r\n";
  EXPECT_EQ(joined, text);
}

// Cancel sits at the right edge and next sits directly left of it (368 + 56 = 424). The button
// width 56 is eight times the first size, 7, and the height 24 is one and a half times the second
// size, 16.
TEST(LicenceLayout, ButtonRowForSevenBySixteen) {
  const LicenceLayout layout = licence_layout(500, 400, {7, 16});
  EXPECT_EQ(layout.list, (ControlBox{20, 72, 456, 260}));
  EXPECT_EQ(layout.cancel, (ControlBox{424, 336, 56, 24}));
  EXPECT_EQ(layout.next, (ControlBox{368, 336, 56, 24}));
  EXPECT_EQ(layout.accept, (ControlBox{20, 336, 210, 24}));
}

// With 6 by 13 the width is 48 = 8 × 6, and 1.5 × 13 = 19.5 becomes a height of 19.
TEST(LicenceLayout, HalfLineTruncates) {
  const LicenceLayout layout = licence_layout(500, 400, {6, 13});
  EXPECT_EQ(layout.cancel, (ControlBox{432, 348, 48, 19}));
  EXPECT_EQ(layout.next, (ControlBox{384, 348, 48, 19}));
}

// For a line height of 13, the first sentence is painted at y 13 and the second at y 44, both at x
// 20.
TEST(LicenceSentences, PlacedByThePaintedLineHeight) {
  const auto s = licence_sentences(13);
  EXPECT_EQ(s[0].x, 20);
  EXPECT_EQ(s[0].y, 13);
  EXPECT_EQ(s[0].text,
            u"Before installing this software you must read and understand the complete license "
            u"agreement.");
  EXPECT_EQ(s[1].x, 20);
  EXPECT_EQ(s[1].y, 44);
  EXPECT_EQ(s[1].text, u"Click the box at the bottom if you agree with the license agreement.");
}

// Only the notification code 0 acts: id 2 quits and id 3 goes to the next page. Any other id, and
// any nonzero code even from those ids, does nothing.
TEST(LicenceCommand, OnlyNotificationZeroActs) {
  const struct {
    unsigned notification, id;
    LicenceAction expected;
  } kCases[] = {
      {0, 2, LicenceAction::kQuit},    {0, 3, LicenceAction::kNext},
      {0, 4, LicenceAction::kNothing}, {0, 1, LicenceAction::kNothing},
      {1, 1, LicenceAction::kNothing},  // LBN_SELCHANGE from the list
      {1, 2, LicenceAction::kNothing}, {5, 3, LicenceAction::kNothing},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(licence_command(c.notification, c.id), c.expected) << c.notification << "/" << c.id;
}

TEST(LicenceMessage, ExactText) {
  EXPECT_EQ(kLicenseTitle, u"License");
  EXPECT_EQ(kLicenseText,
            u"This software will not be installed unless the software\nlicense is agreed to by "
            u"checking off the \u0060I agree\u0060 box\nat the bottom of the page.");
  EXPECT_TRUE(may_go_on(true));
  EXPECT_FALSE(may_go_on(false));
}

}  // namespace
}  // namespace tv
