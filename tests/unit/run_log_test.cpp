// The run log's lines and bound, and the messages that nobody waits on: each
// one logged, shown only where the window station can be seen.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_log_file.h"
#include "platform/host/host_ui.h"
#include "platform/logged_messages.h"
#include "platform/run_log.h"
#include "platform/win_types.h"

namespace tv {
namespace {

// A fixed time makes the header exact; its fields print as 2026-03-07 09:05:02.
constexpr LogTime kWhen{2026, 3, 7, 9, 5, 2};

// begin writes an empty line before the header, which joins program name and command line. Every
// line ends in CRLF, and end writes the exit code as its own line.
TEST(RunLog, HeaderEntriesAndExitCodeAsCrLfLines) {
  HostLogFile file;
  RunLog log(&file);
  log.begin(kWhen, u"Tavrine Lexor Installer - 2018 03 16 B", u"\"C:\\tv\\tvsetup.exe\" /q");
  log.line(u"verify: the archive is whole");
  log.end(2);
  EXPECT_EQ(file.text,
            "\r\n"
            "2026-03-07 09:05:02 Tavrine Lexor Installer - 2018 03 16 B, command line: "
            "\"C:\\tv\\tvsetup.exe\" /q\r\n"
            "verify: the archive is whole\r\n"
            "exit code 2\r\n");
}

// Each LF or CRLF in an entry starts a continuation line indented four spaces, and an empty line
// becomes the indent alone. Text goes out as UTF-8, with a lone surrogate written as EF BF BD.
TEST(RunLog, LineFeedsContinueIndentedAndTextIsUtf8) {
  struct Case {
    std::u16string entry;
    std::string written;
  } const kCases[] = {
      {u"one\ntwo", "one\r\n    two\r\n"},
      {u"one\r\ntwo\n\nthree", "one\r\n    two\r\n    \r\n    three\r\n"},
      // Text cannot start a line of its own that looks like an entry.
      {u"x\nexit code 0", "x\r\n    exit code 0\r\n"},
      {u"C:\\Programme\\Tavrine \u00e9\u4e2d", "C:\\Programme\\Tavrine \xc3\xa9\xe4\xb8\xad\r\n"},
      {std::u16string(1, u'\xd800') + u"x", "\xef\xbf\xbdx\r\n"},
      {u"", "\r\n"},
  };
  for (const Case& c : kCases) {
    HostLogFile file;
    RunLog(&file).line(c.entry);
    EXPECT_EQ(file.text, c.written);
  }
}

TEST(RunLog, StartsANewFileOncePastTheBound) {
  HostLogFile file;
  // One byte short of the bound, so the first line is written into this file and pushes it past
  // the bound. The second line then moves the whole file to previous and starts an empty one.
  file.text.assign(RunLog::kRotateBytes - 1, 'a');
  RunLog log(&file);
  log.line(u"still fits");  // the file holds less than the bound before this line
  EXPECT_EQ(file.rotations, 0);
  const std::string full = file.text;
  log.line(u"next");
  EXPECT_EQ(file.rotations, 1);
  EXPECT_EQ(file.previous, full);
  EXPECT_EQ(file.text, "next\r\n");
}

// A null file and a refusing file both make every call return quietly; nothing reaches the
// refusing file's text.
TEST(RunLog, WithoutAFileOrWithAFailingOneNothingBreaks) {
  RunLog nowhere(nullptr);
  nowhere.begin(kWhen, u"p", u"c");
  nowhere.line(u"x");
  nowhere.end(0);
  HostLogFile file;
  file.refuse = true;
  RunLog refused(&file);
  refused.line(u"x");
  EXPECT_EQ(file.text, "");
}

// YES comes back only for styles with Yes buttons, including Yes/No/Cancel; every other style,
// OK/Cancel included, gets OK.
TEST(UnattendedAnswer, YesForQuestionsOkForTheRest) {
  struct Case {
    uint32_t style;
    int answer;
  } const kCases[] = {
      {mb::kOk, mb::kIdOk},
      {mb::kIconError, mb::kIdOk},
      {mb::kIconWarning, mb::kIdOk},
      {mb::kIconInformation, mb::kIdOk},
      {mb::kIconQuestion, mb::kIdOk},
      {mb::kIconError | mb::kYesNo, mb::kIdYes},
      {mb::kYesNo, mb::kIdYes},
      {0x3 /* MB_YESNOCANCEL */, mb::kIdYes},
      {0x1 /* MB_OKCANCEL */, mb::kIdOk},
  };
  for (const Case& c : kCases) EXPECT_EQ(unattended_answer(c.style), c.answer) << c.style;
}

// Each test shares one log file and one recording screen; the LoggedMessages under test is built
// in the test with its own visibility.
class LoggedMessagesTest : public ::testing::Test {
 protected:
  HostLogFile file;
  RunLog log{&file};
  RecordedMessages screen;
};

// On a visible station the box is shown and the screen's queued answer is returned. The log gets
// the title, the indented text and the answer's name.
TEST_F(LoggedMessagesTest, VisibleStationShowsWaitsAndLogsTheAnswer) {
  LoggedMessages messages(screen, log, true);
  screen.answers = {mb::kIdNo};
  EXPECT_EQ(messages.show(u"Go on?\n\nReally?", u"Administrator rights needed",
                          mb::kIconError | mb::kYesNo),
            mb::kIdNo);
  EXPECT_EQ(messages.show(u"Done.", u"Installation Complete", mb::kIconWarning), mb::kIdOk);
  EXPECT_EQ(screen.shown, (std::vector<RecordedMessage>{
                              {u"Go on?\n\nReally?", u"Administrator rights needed",
                               mb::kIconError | mb::kYesNo},
                              {u"Done.", u"Installation Complete", mb::kIconWarning}}));
  EXPECT_EQ(file.text,
            "message \"Administrator rights needed\": Go on?\r\n    \r\n    Really?\r\n"
            "answer: NO\r\n"
            "message \"Installation Complete\": Done.\r\n"
            "answer: OK\r\n");
}

// On an invisible station the screen is never touched: the answer comes from the style alone, and
// the log says why nothing was shown.
TEST_F(LoggedMessagesTest, InvisibleStationShowsNothingAndAnswersAsIfPressed) {
  LoggedMessages messages(screen, log, false);
  screen.answers = {mb::kIdNo};  // would be a NO if the box were shown
  EXPECT_EQ(messages.show(u"Go on?", u"Administrator rights needed", mb::kIconError | mb::kYesNo),
            mb::kIdYes);
  EXPECT_EQ(messages.show(u"Newer.", u"Newer Version", mb::kIconError), mb::kIdOk);
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_EQ(file.text,
            "message \"Administrator rights needed\": Go on?\r\n"
            "answer: YES (not shown: the window station is not visible)\r\n"
            "message \"Newer Version\": Newer.\r\n"
            "answer: OK (not shown: the window station is not visible)\r\n");
}

// A note writes only its text as a log line, with no message prefix and no box.
TEST_F(LoggedMessagesTest, NotesGoToTheLogOnly) {
  LoggedMessages messages(screen, log, true);
  messages.note(u"files written: 3");
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_EQ(file.text, "files written: 3\r\n");
}

// The log refuses every write, yet both runs answer. Only the visible run shows a box, which is
// why exactly one is recorded.
TEST_F(LoggedMessagesTest, AnswersDoNotDependOnTheLogBeingWritable) {
  file.refuse = true;
  for (const bool visible : {true, false}) {
    LoggedMessages messages(screen, log, visible);
    screen.answers = {mb::kIdNo};
    EXPECT_EQ(messages.show(u"?", u"t", mb::kYesNo), visible ? mb::kIdNo : mb::kIdYes);
  }
  EXPECT_EQ(screen.shown.size(), 1u);
}

}  // namespace
}  // namespace tv
