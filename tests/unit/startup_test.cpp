/*
 * Tests the decisions taken before any page opens. These are reading the option from the
 * command-line tail, recognising the silent uninstall, deriving the all-users desktop path and
 * placing the page. It also tests plan_startup, which combines the option, whether the image is
 * customized, the administrator check and the prompt's answer into a first step. Messages go
 * through a recorder or through LoggedMessages, so each test supplies answers and reads back what
 * was shown or logged.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "platform/host/host_log_file.h"
#include "platform/host/host_ui.h"
#include "platform/logged_messages.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "window/page_layout.h"

namespace tv {
namespace {

// Matching ignores case and needs the option at the very start of the tail. /custom and /uninstall
// match as prefixes, and any tail starting with /q is quiet, but /nocheck must be the whole tail.
// So "/nocheck /q" is a plain install.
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

// The tail ends at the first NUL, so this reads as exactly "/nocheck".
TEST(DecideOption, EmbeddedNulEndsTheTail) {
  EXPECT_EQ(decide_option(std::string_view("/nocheck\0x", 10)), Option::kNoCheck);
}

// The silent uninstall is /uninstall with a further " /q"; every other tail
// keeps its meaning, and the option decided stays /uninstall.
TEST(SilentUninstall, Table) {
  // From the table: the tail must start with /uninstall, ignoring case, and contain a space
  // followed by /q somewhere after it. A tab, a missing slash or the /q coming first all fail.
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
      // Silence never changes the option: every silent tail still decides /uninstall.
      EXPECT_EQ(decide_option(c.tail), Option::kUninstall);
    }
  }
}

// A quoted program name may hold spaces; the blanks after the program are skipped. An unterminated
// quote swallows the whole line, leaving an empty tail.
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

// A profile of 260 characters gives an empty result, as does a derived path longer than 259.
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
  // 3 + 238 = 241 characters of parent plus the 18 of \All Users\Desktop make exactly 259.
  EXPECT_EQ(all_users_desktop(longest_parent).size(), 259u);
}

// The 500 by 400 page is centred, with each division truncating and the result clamped to
// 0..0xFFFF. For example, (1280 - 500) / 2 = 390 and (984 - 400) / 2 = 292, while 200000 gives
// 99750, which clamps to 0xFFFF.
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

// The administrator prompt exactly as the user sees it: the two paragraphs,
// the title and MB_ICONERROR | MB_YESNO (0x14).
const RecordedMessage kAdminPrompt{
    u"To correctly install/update/uninstall the Lexor software you must run this program with "
    u"ADMINISTRATOR rights. You may continue to run this program without administrator rights, "
    u"however the Lexor software cannot be installed in its standard location, only the currently "
    u"logged in user will be able to access Lexor and previous versions of the software installed "
    u"by other users may not be correctly updated.\n\n"
    u"If you understand these restrictions and wish to continue installing without ADMINISTRATOR "
    u"rights choose YES below, otherwise choose NO and restart the program with administrator "
    u"rights.",
    u"Administrator rights needed", 0x14};

const RecordedMessage kCustomRefusal{
    u"This install program has already been customized and may not be used to create another "
    u"customized version.  Please obtain a non-customized copy from https://www.tavrine.com/release "
    u"in order to be able to create a customized install file.",
    u"Can't cutomize", 0x10};

// Expected plan fields when the run goes on; silent defaults to false because only the
// /uninstall-with-/q rows set it.
struct PlanCase {
  const char* tail;
  FirstStep step;
  bool quiet;
  bool no_check;
  bool silent = false;
};

// Every option that asks about rights, with where it goes once allowed on.
constexpr PlanCase kAskingOptions[] = {
    {"", FirstStep::kLicencePage, false, false},
    {"/help", FirstStep::kLicencePage, false, false},
    {"/nocheck", FirstStep::kLicencePage, false, true},
    {"/nocheck /q", FirstStep::kLicencePage, false, false},
    {"/q", FirstStep::kLicencePage, true, false},
    {"/quiet", FirstStep::kLicencePage, true, false},
    {"/uninstall", FirstStep::kUninstall, false, false},
    {"/uninstallnow", FirstStep::kUninstall, false, false},
    {"/uninstall /q", FirstStep::kUninstall, false, false, true},
    {"/UNINSTALL /quiet", FirstStep::kUninstall, false, false, true},
};

void expect_goes_on(const StartupPlan& plan, const PlanCase& c) {
  EXPECT_EQ(plan.step, c.step) << c.tail;
  EXPECT_EQ(plan.quiet, c.quiet) << c.tail;
  EXPECT_EQ(plan.no_check, c.no_check) << c.tail;
  EXPECT_EQ(plan.silent, c.silent) << c.tail;
}

// With administrator rights no box appears, and every option reaches its own step.
TEST(PlanStartup, AdministratorsAreNeverAsked) {
  for (const PlanCase& c : kAskingOptions) {
    HostEnvironment environment;
    environment.admin = true;
    RecordedMessages messages;
    expect_goes_on(plan_startup(c.tail, false, environment, messages), c);
    EXPECT_TRUE(messages.shown.empty()) << c.tail;
  }
}

// The prompt appears once. Only NO ends the run, with exit code 0; YES, OK and Cancel all
// continue.
TEST(PlanStartup, OthersSeeThePromptAndOnlyNoStops) {
  // YES and any answer other than NO go on; NO ends with code 0 and nothing else.
  for (const PlanCase& c : kAskingOptions) {
    for (int answer : {mb::kIdYes, mb::kIdOk, mb::kIdCancel, mb::kIdNo}) {
      HostEnvironment environment;
      environment.admin = false;
      RecordedMessages messages;
      messages.answers = {answer};
      const StartupPlan plan = plan_startup(c.tail, false, environment, messages);
      ASSERT_EQ(messages.shown.size(), 1u) << c.tail;
      EXPECT_EQ(messages.shown[0], kAdminPrompt) << c.tail;
      if (answer == mb::kIdNo) {
        EXPECT_EQ(plan.step, FirstStep::kEnd) << c.tail;
        EXPECT_EQ(plan.exit_code, 0) << c.tail;
      } else {
        expect_goes_on(plan, c);
      }
    }
  }
}

// As SYSTEM nobody sees the prompt: each option goes on as if YES had been
// pressed, nothing is shown, and the log holds the prompt and its answer.
TEST(PlanStartup, InvisibleStationAnswersThePromptYesAndLogsIt) {
  // The log continues each line of a text on an indented line.
  std::string prompt = to_utf8(kAdminPrompt.text);
  // Each LF becomes CRLF plus four spaces, six characters in all, and the search restarts past
  // them so the inserted LF is not found again.
  for (size_t at = 0; (at = prompt.find('\n', at)) != std::string::npos; at += 6)
    prompt.replace(at, 1, "\r\n    ");
  const std::string expected_log = "message \"Administrator rights needed\": " + prompt +
                                   "\r\nanswer: YES (not shown: the window station is not "
                                   "visible)\r\n";
  for (const PlanCase& c : kAskingOptions) {
    HostEnvironment environment;
    environment.admin = false;
    RecordedMessages screen;
    // A NO is queued to prove the answer comes from the style, since the screen is never asked.
    screen.answers = {mb::kIdNo};  // what a user at the screen would answer: it must not count
    HostLogFile file;
    RunLog log(&file);
    LoggedMessages messages(screen, log, /*station_visible=*/false);
    expect_goes_on(plan_startup(c.tail, false, environment, messages), c);
    EXPECT_TRUE(screen.shown.empty()) << c.tail;
    EXPECT_EQ(file.text, expected_log) << c.tail;
  }
}

// /custom skips the rights prompt with or without administrator rights. On a customized image it
// ends with code 4 after a single refusal box, and the queued answer is left unused.
TEST(PlanStartup, CustomNeverAsksAndRefusesACustomizedImage) {
  for (const char* tail : {"/custom", "/CUSTOM", "/customize"}) {
    for (bool admin : {true, false}) {
      HostEnvironment environment;
      environment.admin = admin;
      RecordedMessages plain;
      EXPECT_EQ(plan_startup(tail, false, environment, plain).step, FirstStep::kCustomPage);
      EXPECT_TRUE(plain.shown.empty()) << tail;

      RecordedMessages customized;
      customized.answers = {mb::kIdNo};  // an answer is never read from the refusal
      const StartupPlan refused = plan_startup(tail, true, environment, customized);
      EXPECT_EQ(refused.step, FirstStep::kEnd) << tail;
      EXPECT_EQ(refused.exit_code, 4) << tail;
      EXPECT_EQ(customized.shown, std::vector<RecordedMessage>{kCustomRefusal}) << tail;
    }
  }
}

// A default environment is used; only /custom ever refuses a customized image, so these reach
// their normal first steps with nothing shown.
TEST(PlanStartup, OnlyCustomLooksAtTheCustomization) {
  // A customized image installs and uninstalls like any other.
  HostEnvironment environment;
  RecordedMessages messages;
  EXPECT_EQ(plan_startup("/q", true, environment, messages).step, FirstStep::kLicencePage);
  EXPECT_EQ(plan_startup("/uninstall", true, environment, messages).step, FirstStep::kUninstall);
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace tv
