// The installation run as deployment tools see it: the steps it notes for the
// run log, an uninstaller copy that was not written whole (exit 1, and why),
// the complete uninstall entry, and a run on a window station nobody sees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/host/host_log_file.h"
#include "platform/logged_messages.h"
#include "product/exit_codes.h"
#include "tests/unit/install_run_fixture.h"

namespace tv::testing {
namespace {

constexpr std::u16string_view kEntryKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";

class InstallRunLogTest : public InstallRunTest {
 public:
  void TestBody() override {}

  // A run whose messages go through the log, the station seen or not.
  RunOutcome run_logged(bool station_visible) {
    LoggedMessages owned(messages, log, station_visible);
    LoggedMessages unowned(unowned_messages, log, station_visible);
    InstallContext context{files,       registry,
                           owned,       unowned,
                           environment, places,
                           shortcuts,   view,
                           ArchiveView{archive_bytes.data(), archive_bytes.size()},
                           own_block(), desktop,
                           quiet,       no_check};
    last_outcome = run_installation(context, progress);
    return kind_of(last_outcome);
  }

  uint32_t dword_value(std::u16string_view name) const {
    const auto v = registry.value(kEntryKey, name);
    if (!v || v->type != reg::kDword || v->data.size() != 4) return 0xFFFFFFFF;
    return v->data[0] | v->data[1] << 8 | v->data[2] << 16 | uint32_t(v->data[3]) << 24;
  }

  HostLogFile file;
  RunLog log{&file};
};

TEST_F(InstallRunLogTest, NotesEveryStepOfACleanRun) {
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  EXPECT_EQ(messages.notes,
            (std::vector<std::u16string>{
                u"install directory: C:\\Program Files\\Tavrine",
                u"verify: the archive is whole (" + decimal(archive_bytes.size()) + u" bytes)",
                u"directory: C:\\Program Files\\Tavrine is there",
                u"uninstaller copy: written whole (" + decimal(kImageBytes.size()) + u" bytes)",
                u"previous installation: none",
                u"registration: registered (0)",
                u"shortcut: C:\\users\\All Users\\Desktop\\Lexor Client.lnk to C:\\Program "
                u"Files\\Tavrine\\TVMGR.exe",
                u"files written: 2",
            }));
}

TEST_F(InstallRunLogTest, TheUninstallEntryIsComplete) {
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  EXPECT_EQ(registry.value_names(kEntryKey),
            (std::vector<std::u16string>{u"DisplayName", u"DisplayIcon", u"UninstallString",
                                         u"InstallLocation", u"DisplayVersion", u"Publisher",
                                         u"EstimatedSize", u"NoModify", u"NoRepair",
                                         u"QuietUninstallString"}));
  EXPECT_EQ(reg_string(kEntryKey, u"DisplayVersion"), u"2018.03.16.B");
  EXPECT_EQ(reg_string(kEntryKey, u"Publisher"), u"Tavrine");
  EXPECT_EQ(reg_string(kEntryKey, u"QuietUninstallString"),
            u"\"C:\\Program Files\\Tavrine\\tvsetup.exe\" /uninstall /q");
  EXPECT_EQ(dword_value(u"NoModify"), 1u);
  EXPECT_EQ(dword_value(u"NoRepair"), 1u);
}

// KiB of the payload's files and the uninstaller copy, rounded up; a copy
// that was not written does not count.
TEST_F(InstallRunLogTest, EstimatedSizeCountsThePayloadAndTheCopy) {
  const struct {
    size_t payload;
    size_t image;
    bool copy_fails;
    uint32_t kib;
  } kCases[] = {
      {1, 1, false, 1},
      {1024, 1024, false, 2},
      {1024, 1025, false, 3},
      {3000, 70000, false, 72},  // 73000 bytes
      {3000, 70000, true, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.image);
    InstallRunLogTest t;
    t.archive_bytes = ArchiveBuilder()
                          .directory("d")
                          .file("d\\a.bin", std::string(c.payload / 2, 'a'))
                          .file("b.bin", std::string(c.payload - c.payload / 2, 'b'))
                          .bytes();
    t.write_host(u"C:\\dl\\tvsetup.exe", std::string(c.image, 'i'));
    const bool copy_fails = c.copy_fails;
    t.files.fault = [copy_fails](FileOp op, std::u16string_view path) -> uint32_t {
      return copy_fails && op == FileOp::kCreate && path.ends_with(u"tvsetup.exe")
                 ? win_error::kAccessDenied
                 : 0;
    };
    t.run();
    EXPECT_EQ(t.dword_value(u"EstimatedSize"), c.kib);
  }
}

// Each way the copy can fail ends with exit 1 after a complete run, and the
// log says why.
TEST_F(InstallRunLogTest, AnUninstallerNotWrittenWholeEndsWithExit1AndSaysWhy) {
  const struct {
    const char* name;
    std::function<void(InstallRunLogTest&)> arrange;
    std::u16string why;
  } kCases[] = {
      {"image cannot be opened",
       [](InstallRunLogTest& t) {
         t.files.fault = [](FileOp op, std::u16string_view) -> uint32_t {
           return op == FileOp::kOpenForRead ? win_error::kAccessDenied : 0;
         };
       },
       u"the running image C:\\dl\\tvsetup.exe cannot be opened, error 5"},
      {"image empty", [](InstallRunLogTest& t) { t.write_host(u"C:\\dl\\tvsetup.exe", ""); },
       u"the running image is empty or 4 GiB or larger"},
      {"image unreadable",
       [](InstallRunLogTest& t) {
         t.files.fault = [](FileOp op, std::u16string_view) -> uint32_t {
           return op == FileOp::kRead ? win_error::kAccessDenied : 0;
         };
       },
       u"the running image cannot be read, error 5"},
      {"copy cannot be created",
       [](InstallRunLogTest& t) {
         t.files.fault = [](FileOp op, std::u16string_view path) -> uint32_t {
           return op == FileOp::kCreate && path.ends_with(u"tvsetup.exe") ? win_error::kAccessDenied
                                                                          : 0;
         };
       },
       u"C:\\Program Files\\Tavrine\\tvsetup.exe cannot be created, error 5"},
      {"copy cannot be written",
       [](InstallRunLogTest& t) {
         // The uninstaller copy is the run's first write.
         auto writes = std::make_shared<int>(0);
         t.files.fault = [writes](FileOp op, std::u16string_view) -> uint32_t {
           return op == FileOp::kWrite && ++*writes == 1 ? win_error::kDiskFull : 0;
         };
       },
       u"C:\\Program Files\\Tavrine\\tvsetup.exe cannot be written, error 112"},
  };
  for (const bool quiet_mode : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (quiet_mode ? " quiet" : " wizard"));
      InstallRunLogTest t;
      t.quiet = quiet_mode;
      c.arrange(t);
      const RunOutcome outcome = t.run();
      EXPECT_EQ(outcome, RunOutcome::kUninstallerMissing);
      EXPECT_EQ(run_end(t.last_outcome, quiet_mode).exit_code, kExitInstallFailed);
      // The run went on to its end: the client and the registration are there.
      EXPECT_EQ(t.read_host(u"C:\\Program Files\\Tavrine\\TVMGR.exe"), "MZ client");
      EXPECT_TRUE(t.registry.key_exists(kEntryKey));
      const auto& notes = t.messages.notes;
      EXPECT_NE(std::find(notes.begin(), notes.end(), u"uninstaller copy: not written: " + c.why),
                notes.end());
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(notes.back(),
                u"installation complete without its uninstaller copy: it cannot be removed with "
                u"its uninstall command");
      EXPECT_EQ(t.files.open_handles(), 0u);
    }
  }
}

// A payload that stops says how many files it wrote before the messages that
// say why, and the log ends on where it stopped.
TEST_F(InstallRunLogTest, AStoppedPayloadSaysHowManyFilesItWroteBeforeWhy) {
  const struct {
    FileOp op;
    std::u16string_view failing;  // the end of the path that fails
    const char* log;              // from the count to where the run stopped
  } kCases[] = {
      {FileOp::kCreate, u"TVMGR.exe",
       "files written: 1\r\n"
       "message \"Install Error\": Unable to create/write file: C:\\Program "
       "Files\\Tavrine\\TVMGR.exe\r\n    Error 5, Installation aborted.\r\n"
       "answer: OK\r\n"},
      {FileOp::kWrite, u"readme.txt",
       "files written: 0\r\n"
       "message \"Install Error\": Unable to create/write file: C:\\Program "
       "Files\\Tavrine\\manual\\readme.txt\r\n    Error 5, Installation aborted.\r\n"
       "answer: OK\r\n"},
      {FileOp::kCreateDirectory, u"manual",
       "files written: 0\r\n"
       "message \"Create Directory Error\": Unable to create directory: C:\\Program "
       "Files\\Tavrine\\manual\r\n"
       "answer: OK\r\n"},
  };
  const std::string ending =
      "message \"Installation Errors\": Errors have occured during the installation process.  "
      "The Lexor software has not been correctly installed.  Please correct the issues and try "
      "again\r\n"
      "answer: OK\r\n"
      "installation stopped: a payload file or directory cannot be written, error 5\r\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.failing));
    InstallRunLogTest t;
    // The file handle's path is not known to a write: the failing file's writes
    // are the ones after its create.
    auto failing_open = std::make_shared<bool>(false);
    t.files.fault = [c, failing_open](FileOp op, std::u16string_view path) -> uint32_t {
      if (op == FileOp::kCreate) *failing_open = path.ends_with(c.failing);
      const bool hit = op == c.op && (op == FileOp::kWrite ? *failing_open : path.ends_with(c.failing));
      return hit ? win_error::kAccessDenied : 0;
    };
    EXPECT_EQ(t.run_logged(true), RunOutcome::kFailed);
    EXPECT_TRUE(t.file.text.ends_with(c.log + ending)) << t.file.text;
  }
}

// A shortcut that cannot be written changes neither the messages nor the
// exit code; the log names it as not written, with the error.
TEST_F(InstallRunLogTest, AShortcutNotWrittenIsLoggedAndChangesNothingElse) {
  for (const bool quiet_mode : {false, true}) {
    SCOPED_TRACE(quiet_mode);
    InstallRunLogTest written, missing;
    for (InstallRunLogTest* t : {&written, &missing}) t->quiet = quiet_mode;
    missing.files.fault = [](FileOp op, std::u16string_view path) -> uint32_t {
      return op == FileOp::kCreate && path.ends_with(u".lnk") ? win_error::kPathNotFound : 0;
    };
    EXPECT_EQ(written.run(), RunOutcome::kCompleted);
    EXPECT_EQ(missing.run(), RunOutcome::kCompleted);
    EXPECT_EQ(run_end(missing.last_outcome, quiet_mode).exit_code, kExitOk);
    EXPECT_EQ(missing.messages.shown, written.messages.shown);
    EXPECT_FALSE(missing.exists(u"C:\\users\\All Users\\Desktop\\Lexor Client.lnk"));
    std::vector<std::u16string> notes = written.messages.notes;
    const std::u16string link =
        u"C:\\users\\All Users\\Desktop\\Lexor Client.lnk to C:\\Program Files\\Tavrine\\TVMGR.exe";
    std::replace(notes.begin(), notes.end(), u"shortcut: " + link,
                 u"shortcut: not written: " + link + u", error 3");
    EXPECT_EQ(missing.messages.notes, notes);
  }
}

// A quiet installation as SYSTEM over a newer release: nothing is shown, the
// message is in the log, and the run ends by itself with exit 2.
TEST_F(InstallRunLogTest, InvisibleStationQuietRunOverANewerRelease) {
  ASSERT_TRUE(registry.load_reg_text(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20190101]\r\n"));
  quiet = true;
  const RunOutcome outcome = run_logged(false);
  EXPECT_EQ(outcome, RunOutcome::kNewerInstalled);
  EXPECT_EQ(run_end(last_outcome, quiet).exit_code, kExitNewerInstalled);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(unowned_messages.shown.empty());
  EXPECT_NE(file.text.find(
                "message \"Newer Version\": This system already has a newer version of the Lexor "
                "software installed than this one.   You cannot install this version unless you "
                "manually uninstall the current one.\r\n"
                "answer: OK (not shown: the window station is not visible)\r\n"
                "registration: a newer release is registered (5)\r\n"),
            std::string::npos)
      << file.text;
}

// Every message of a failing run is answered unseen, and the run takes the
// same road it takes with someone pressing OK.
TEST_F(InstallRunLogTest, InvisibleStationTakesTheRoadOfOkPressed) {
  for (const bool quiet_mode : {false, true}) {
    SCOPED_TRACE(quiet_mode);
    InstallRunLogTest seen, unseen;
    for (InstallRunLogTest* t : {&seen, &unseen}) {
      t->quiet = quiet_mode;
      t->archive_bytes[1] ^= 1;  // a corrupt archive: two messages
    }
    EXPECT_EQ(seen.run_logged(true), RunOutcome::kFailed);
    EXPECT_EQ(unseen.run_logged(false), RunOutcome::kFailed);
    EXPECT_EQ(seen.messages.shown.size(), 2u);
    EXPECT_TRUE(unseen.messages.shown.empty());
    EXPECT_EQ(seen.tree(), unseen.tree());
  }
}

// A log that cannot be written changes nothing: outcome, messages, files, keys.
TEST_F(InstallRunLogTest, ALogThatCannotBeWrittenChangesNothing) {
  InstallRunLogTest writable, refused;
  refused.file.refuse = true;
  EXPECT_EQ(writable.run_logged(true), RunOutcome::kCompleted);
  EXPECT_EQ(refused.run_logged(true), RunOutcome::kCompleted);
  EXPECT_EQ(refused.file.text, "");
  EXPECT_NE(writable.file.text, "");
  EXPECT_EQ(writable.messages.shown, refused.messages.shown);
  EXPECT_EQ(writable.tree(), refused.tree());
  EXPECT_EQ(writable.registry.export_text(), refused.registry.export_text());
}

}  // namespace
}  // namespace tv::testing
