// The location page's logic: layout, sentences, the status line, commands,
// and how a run's outcome ends the program.
#include "shell/location_page.h"

#include <gtest/gtest.h>

#include "product/exit_codes.h"
#include "registry/registration.h"

namespace tv {
namespace {

// Cancel, install and back are laid side by side from the right, each 56 wide: 414, 414 − 56 = 358
// and 358 − 56 = 302.
TEST(LocationLayout, ButtonRowForSevenBySixteen) {
  const LocationLayout layout = location_layout(500, 400, {7, 16});
  EXPECT_EQ(layout.directory, (ControlBox{20, 150, 452, 16}));
  EXPECT_EQ(layout.cancel, (ControlBox{414, 336, 56, 24}));
  EXPECT_EQ(layout.install, (ControlBox{358, 336, 56, 24}));
  EXPECT_EQ(layout.back, (ControlBox{302, 336, 56, 24}));
}

// For a line height of 13, the three sentences are two lines apart (13, 39, 65) and the heading is
// three lines below the last one (65 + 39 = 104).
TEST(LocationSentences, PlacedByThePaintedLineHeight) {
  const auto s = location_sentences(13);
  const struct {
    int y;
    std::u16string_view text;
  } kExpected[] = {
      {13, u"The software will now be installed in the directory shown below."},
      {39, u"You may change this directory if it is not suitable for your system."},
      {65, u"When you are ready, click the Install button to begin the installation."},
      {104, u"Installation Directory:"},
  };
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].x, 20);
    EXPECT_EQ(s[i].y, kExpected[i].y);
    EXPECT_EQ(s[i].text, kExpected[i].text);
  }
}

// State 0 shows nothing whatever the other fields hold. State 1 prints the verification count as a
// signed number, so −7 stays negative. State 2 ignores the count and shows the target after
// "Installing: ", or after "Upgrading: " when upgrade is set.
TEST(StatusLine, FollowsTheInstallState) {
  const struct {
    int state;
    int32_t verified;
    bool upgrade;
    std::u16string target;
    std::u16string expected;
  } kCases[] = {
      {0, 0, false, u"C:\\T\\x", u""},
      {0, 5, true, u"C:\\T\\x", u""},
      {1, 0, false, u"", u"Verifying Contents of archive: 0"},
      {1, 224646, true, u"C:\\T\\x", u"Verifying Contents of archive: 224646"},
      {1, -7, false, u"", u"Verifying Contents of archive: -7"},
      {2, 66617867, false, u"", u"Installing: "},
      {2, 0, false, u"C:\\T\\TVMGR.exe", u"Installing: C:\\T\\TVMGR.exe"},
      {2, 0, true, u"C:\\T\\TVMGR.exe", u"Upgrading: C:\\T\\TVMGR.exe"},
  };
  for (const auto& c : kCases) {
    InstallProgress p;
    p.install_state = c.state;
    p.verification_progress = c.verified;
    p.upgrade = c.upgrade;
    p.target_path = c.target;
    EXPECT_EQ(status_line(p), c.expected) << c.state;
  }
}

// A 2000-character target is cut so that the whole line, prefix included, is 1023 characters long,
// and the beginning of the line is kept.
TEST(StatusLine, NeverLongerThanItsBuffer) {
  InstallProgress p;
  p.install_state = 2;
  p.target_path = std::u16string(2000, u'x');
  const std::u16string line = status_line(p);
  EXPECT_EQ(line.size(), 1023u);
  EXPECT_EQ(line.substr(0, 13), u"Installing: x");
}

// 373 − 140 = 233.
TEST(StatusLine, DrawnOneHundredFortyAboveTheBottom) { EXPECT_EQ(status_line_y(373), 233); }

// Only the code 0 acts: id 2 quits, id 3 installs and id 4 goes back. Nonzero codes are ignored
// even when they come from those ids.
TEST(LocationCommand, OnlyNotificationZeroActs) {
  const struct {
    unsigned notification, id;
    LocationAction expected;
  } kCases[] = {
      {0, 2, LocationAction::kQuit},     {0, 3, LocationAction::kInstall},
      {0, 4, LocationAction::kBack},     {0, 1, LocationAction::kNothing},
      {0x300, 1, LocationAction::kNothing},  // EN_CHANGE from the field
      {0x100, 3, LocationAction::kNothing}, {1, 4, LocationAction::kNothing},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(location_command(c.notification, c.id), c.expected) << c.notification << "/" << c.id;
}

// Only a refusal without quiet mode keeps the program running, so the user can type another place.
// Every other outcome, and a refusal in quiet mode, quits with the outcome's own exit code. The
// exit code is checked only when the run quits.
TEST(RunEnd, ExitCodes) {
  const Outcome refused{kExitInstallFailed, 0, install_step::kDirectoryRefused};
  const Outcome failed{kExitInstallFailed, 5, install_step::kPayload};
  const Outcome newer{kExitNewerInstalled, 0, kNewerReleaseStep};
  const Outcome no_uninstaller{kExitInstallFailed, 112, install_step::kUninstallerCopy};
  const struct {
    const char* name;
    Outcome outcome;
    bool quiet;
    bool quit;
    int exit_code;
  } kCases[] = {
      {"refused", refused, false, false, 0},
      {"refused", refused, true, true, kExitInstallFailed},
      {"completed", Outcome{}, false, true, kExitOk},
      {"completed", Outcome{}, true, true, kExitOk},
      {"failed", failed, false, true, kExitInstallFailed},
      {"failed", failed, true, true, kExitInstallFailed},
      {"newer", newer, false, true, kExitNewerInstalled},
      {"newer", newer, true, true, kExitNewerInstalled},
      {"no uninstaller", no_uninstaller, false, true, kExitInstallFailed},
      {"no uninstaller", no_uninstaller, true, true, kExitInstallFailed},
  };
  for (const auto& c : kCases) {
    const RunEnd end = run_end(c.outcome, c.quiet);
    EXPECT_EQ(end.quit, c.quit) << c.name << c.quiet;
    if (end.quit) {
      EXPECT_EQ(end.exit_code, c.exit_code) << c.name << c.quiet;
    }
  }
  // The numeric values are pinned because callers outside the program read them.
  EXPECT_EQ(kExitOk, 0);
  EXPECT_EQ(kExitInstallFailed, 1);
  EXPECT_EQ(kExitNewerInstalled, 2);
}

}  // namespace
}  // namespace tv
