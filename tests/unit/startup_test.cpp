#include "shell/startup.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(DecideOption, Table) {
  const struct {
    const char* tail;
    Option expected;
  } kCases[] = {
      {"", Option::kInstall},
      {"/help", Option::kInstall},
      {"/custom", Option::kCustom},
      {"/CUSTOM", Option::kCustom},
      {"/customize", Option::kCustom},
      {"/custo", Option::kInstall},
      {"/nocheck", Option::kNoCheck},
      {"/NOCHECK", Option::kNoCheck},
      {"/nocheck ", Option::kInstall},
      {"/nocheck /q", Option::kInstall},
      {"/nocheckx", Option::kInstall},
      {"/q", Option::kQuiet},
      {"/Q", Option::kQuiet},
      {"/quiet", Option::kQuiet},
      {"/qx", Option::kQuiet},
      {"/q /nocheck", Option::kQuiet},
      {"/uninstall", Option::kUninstall},
      {"/UNINSTALL", Option::kUninstall},
      {"/uninstallnow", Option::kUninstall},
      {"/uninstal", Option::kInstall},
      {" /q", Option::kInstall},
      {"q", Option::kInstall},
  };
  for (const auto& c : kCases) EXPECT_EQ(decide_option(c.tail), c.expected) << '"' << c.tail << '"';
}

TEST(DecideOption, EmbeddedNulEndsTheTail) {
  EXPECT_EQ(decide_option(std::string_view("/nocheck\0x", 10)), Option::kNoCheck);
}

// The silent uninstall is /uninstall with a further " /q"; every other tail
// keeps its meaning, and the option decided stays /uninstall.
TEST(SilentUninstall, Table) {
  const struct {
    std::string_view tail;
    bool silent;
  } kCases[] = {
      {"/uninstall /q", true},
      {"/UNINSTALL /Q", true},
      {"/uninstall /quiet", true},
      {"/uninstall  /q", true},
      {"/uninstall /x /q", true},
      {"/uninstallnow /q", true},
      {"/uninstall", false},
      {"/uninstall ", false},
      {"/uninstall /", false},
      {"/uninstall/q", false},
      {"/uninstall\t/q", false},
      {"/uninstall q", false},
      {"/q /uninstall", false},
      {"/uninstal /q", false},
      {"/custom /uninstall /q", false},
      {" /uninstall /q", false},
      {std::string_view("/uninstall\0 /q", 14), false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(is_silent_uninstall(c.tail), c.silent) << '"' << c.tail << '"';
    if (c.silent) {
      EXPECT_EQ(decide_option(c.tail), Option::kUninstall);
    }
  }
}

TEST(CommandLineTail, SkipsTheProgramAndItsBlanks) {
  EXPECT_EQ(command_line_tail("tvsetup.exe /q"), "/q");
  EXPECT_EQ(command_line_tail("\"C:\\Setup Files\\tvsetup.exe\"   /custom"), "/custom");
  EXPECT_EQ(command_line_tail("tvsetup.exe"), "");
  EXPECT_EQ(command_line_tail("\"unterminated /q"), "");
  EXPECT_EQ(command_line_tail(""), "");
}

TEST(AllUsersDesktop, Table) {
  const struct {
    std::u16string_view profile;
    std::u16string_view expected;
  } kCases[] = {
      {u"C:\\Documents and Settings\\anna", u"C:\\Documents and Settings\\All Users\\Desktop"},
      {u"C:\\Users\\anna", u"C:\\Users\\All Users\\Desktop"},
      {u"C:\\Users\\anna\\", u"C:\\Users\\anna\\All Users\\Desktop"},
      {u"anna", u"anna\\All Users\\Desktop"},
      {u"\\anna", u"\\anna\\All Users\\Desktop"},  // the first character is never examined
      {u"", u"\\All Users\\Desktop"},
      {u"C:\\users\\root", u"C:\\users\\All Users\\Desktop"},
  };
  for (const auto& c : kCases) EXPECT_EQ(all_users_desktop(c.profile), c.expected);
}

TEST(AllUsersDesktop, NeverOverflowsItsBuffer) {
  // 259 characters fit the buffer; the derived path must fit 259 as well.
  const std::u16string fits = u"C:\\Users\\" + std::u16string(250, u'a');
  ASSERT_EQ(fits.size(), 259u);
  EXPECT_EQ(all_users_desktop(fits), u"C:\\Users\\All Users\\Desktop");
  const std::u16string too_long_value = u"C:\\Users\\" + std::u16string(251, u'a');
  EXPECT_EQ(all_users_desktop(too_long_value), u"");
  const std::u16string long_parent = u"C:\\" + std::u16string(240, u'p') + u"\\anna";
  EXPECT_EQ(all_users_desktop(long_parent), u"");  // 243 + 18 > 259
  const std::u16string longest_parent = u"C:\\" + std::u16string(238, u'p') + u"\\anna";
  EXPECT_EQ(all_users_desktop(longest_parent).size(), 259u);
}

TEST(PageRect, CentresAndClamps) {
  const struct {
    int cx, cy;
    uint16_t x, y;
  } kCases[] = {
      {1280, 984, 390, 292},
      {1024, 738, 262, 169},
      {1025, 739, 262, 169},  // divisions truncate
      {500, 400, 0, 0},
      {300, 200, 0, 0},  // smaller than the page: pinned to the corner
      {-10, 0, 0, 0},
      {200000, 200000, 0xFFFF, 0xFFFF},
  };
  for (const auto& c : kCases) {
    const PageRect r = page_rect(c.cx, c.cy);
    EXPECT_EQ(r.x, c.x) << c.cx;
    EXPECT_EQ(r.y, c.y) << c.cy;
    EXPECT_EQ(r.width, 500);
    EXPECT_EQ(r.height, 400);
  }
}

}  // namespace
}  // namespace tv
