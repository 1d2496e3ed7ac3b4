// The installation run's main path over host files and the in-memory registry.
#include <gtest/gtest.h>

#include "tests/unit/install_run_fixture.h"

namespace tv::testing {
namespace {

// The install location as registered: the default typed text ends in a separator, which the run
// drops.
constexpr char16_t kDir[] = u"C:\\Program Files\\Tavrine";
constexpr char16_t kUninstallKey[] =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";

TEST_F(InstallRunTest, InstallsEverythingAndSaysSo) {
  EXPECT_EQ(run(), RunOutcome::kCompleted);

  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompleted});
  EXPECT_TRUE(unowned_messages.shown.empty());
  EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\manual\\readme.txt"), "read me\r\n");
  EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\TVMGR.exe"), "MZ client");
  // The uninstaller copy in the install directory holds the running image's bytes.
  EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\tvsetup.exe"), kImageBytes);
  EXPECT_EQ(reg_string(kUninstallKey, u"InstallLocation"), kDir);
  // DisplayIcon is in lower case even though the archive's client is TVMGR.exe.
  EXPECT_EQ(reg_string(kUninstallKey, u"DisplayIcon"), u"C:\\Program Files\\Tavrine\\tvmgr.exe");
  EXPECT_EQ(reg_string(kUninstallKey, u"UninstallString"),
            u"\"C:\\Program Files\\Tavrine\\tvsetup.exe\" /uninstall");
  // The buttons are disabled once, install_state ends at 2, and only the two files count toward
  // file_counter, not the directory.
  EXPECT_EQ(view.disabled, 1);
  EXPECT_EQ(progress.install_state, 2);
  EXPECT_EQ(progress.file_counter, 2u);
  EXPECT_FALSE(progress.upgrade);
  // Every file and registry handle the run opened is closed by its end.
  EXPECT_EQ(files.open_handles(), 0u);
  EXPECT_EQ(registry.open_handles(), 0u);
}

TEST_F(InstallRunTest, ShortcutPointsAtTheClientFromTheInstallDirectory) {
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  ASSERT_EQ(shortcuts.saved.size(), 1u);
  const ShortcutSpec& s = shortcuts.saved[0];
  EXPECT_EQ(s.link_path, u"C:\\users\\All Users\\Desktop\\Lexor Client.lnk");
  EXPECT_EQ(s.target, u"C:\\Program Files\\Tavrine\\TVMGR.exe");
  EXPECT_EQ(s.working_directory, kDir);
  EXPECT_EQ(s.description, u"Shortcut to tvmgr.exe");
  // The target path stays cut to the working directory after the shortcut.
  EXPECT_EQ(progress.target_path, kDir);
  EXPECT_TRUE(exists(u"C:\\users\\All Users\\Desktop\\Lexor Client.lnk"));
}

// Names ending in exe count as the client in any case, with or without a dot: first.EXE, toolexe
// and second.Exe each save a shortcut, while notes.txt and exe.dll do not.
TEST_F(InstallRunTest, EveryExeNameMakesTheShortcutAndTheLastWins) {
  archive_bytes = ArchiveBuilder()
                      .file("first.EXE", "1")
                      .file("notes.txt", "n")
                      .file("toolexe", "2")
                      .file("second.Exe", "3")
                      .file("exe.dll", "4")
                      .bytes();
  view.text = u"C:\\T";
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  std::vector<std::u16string> targets;
  for (const ShortcutSpec& s : shortcuts.saved) targets.push_back(s.target);
  EXPECT_EQ(targets, (std::vector<std::u16string>{u"C:\\T\\first.EXE", u"C:\\T\\toolexe",
                                                 u"C:\\T\\second.Exe"}));
  // Each works in the folder of its target, whatever the length of its name.
  for (const ShortcutSpec& s : shortcuts.saved) EXPECT_EQ(s.working_directory, u"C:\\T");
  // All three use one link path, so the link file holds the last one written: its target, working
  // directory and description, one per line.
  EXPECT_EQ(read_host(u"C:\\users\\All Users\\Desktop\\Lexor Client.lnk"),
            "C:\\T\\second.Exe\nC:\\T\nShortcut to tvmgr.exe\n");
}

// The folder of the target, for names longer and shorter than the shipped
// client's nine characters and for one in a sub-folder, named with either
// separator.
TEST_F(InstallRunTest, ShortcutWorksInTheFolderOfItsTarget) {
  const struct {
    const char* name;
    std::u16string_view working_directory;
  } kCases[] = {
      {"TVMGR.exe", u"C:\\Program Files\\Tavrine"},
      {"a.exe", u"C:\\Program Files\\Tavrine"},
      {"LexorClient.exe", u"C:\\Program Files\\Tavrine"},
      {"bin\\LexorClient64.exe", u"C:\\Program Files\\Tavrine\\bin"},
      {"bin/x.exe", u"C:\\Program Files\\Tavrine\\bin"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ArchiveBuilder builder;
    // Each case gets its own archive, and a name with either separator needs the bin directory
    // record before its file.
    if (std::string_view(c.name).find_first_of("\\/") != std::string_view::npos)
      builder.directory("bin");
    archive_bytes = builder.file(c.name, "MZ").bytes();
    // The fixture is reused across cases, so shortcuts saved by earlier runs are cleared first.
    shortcuts.saved.clear();
    ASSERT_EQ(run(), RunOutcome::kCompleted);
    ASSERT_EQ(shortcuts.saved.size(), 1u);
    EXPECT_EQ(shortcuts.saved[0].working_directory, c.working_directory);
    // The target path is left cut to the working directory, as in the default shortcut test.
    EXPECT_EQ(progress.target_path, c.working_directory);
  }
}

TEST_F(InstallRunTest, NoDesktopNoShortcut) {
  desktop.clear();
  EXPECT_EQ(run(), RunOutcome::kCompleted);
  EXPECT_TRUE(shortcuts.saved.empty());
  // Checks that no link appears at the path an empty desktop would give.
  EXPECT_FALSE(exists(u"\\Lexor Client.lnk"));
}

TEST_F(InstallRunTest, QuietModeShowsNoCompletion) {
  quiet = true;
  EXPECT_EQ(run(), RunOutcome::kCompleted);
  // Quiet mode drops the completion message but still installs.
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\TVMGR.exe"), "MZ client");
}

TEST_F(InstallRunTest, QuietFailureIsStillShown) {
  quiet = true;
  // Flips the low bit of the archive's second byte, which the run reports as corruption: first the
  // corrupt-archive message, then the closing error, both shown despite quiet mode.
  archive_bytes[1] ^= 1;
  EXPECT_EQ(run(), RunOutcome::kFailed);
  EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{kCorrupt, kErrors}));
}

TEST_F(InstallRunTest, EmptyArchiveGoesStraightToCompletion) {
  archive_bytes = ArchiveBuilder().bytes();
  // An archive with no records is five bytes long; the run still copies the uninstaller and
  // registers, with one verify repaint at 0 and one Installing: repaint with an empty path.
  ASSERT_EQ(archive_bytes.size(), 5u);
  EXPECT_EQ(run(), RunOutcome::kCompleted);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompleted});
  EXPECT_TRUE(registry.key_exists(kUninstallKey));
  EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\tvsetup.exe"), kImageBytes);
  EXPECT_EQ(progress.file_counter, 0u);
  EXPECT_EQ(view.repaints, (std::vector<std::u16string>{u"Verifying Contents of archive: 0",
                                                       u"Installing: "}));
}

TEST_F(InstallRunTest, RepaintsAtEachStepAndEveryThirteenthFile) {
  ArchiveBuilder builder;
  builder.directory("d");
  for (int i = 1; i <= 15; ++i) {
    builder.file("d\\f" + std::to_string(i), "x");
    if (i == 7) builder.directory("e");  // directories never repaint
  }
  archive_bytes = builder.bytes();
  // This text has one trailing separator, which is dropped, so the file paths read C:\T\d\...
  view.text = u"C:\\T\\";
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  // Writing repaints on the first file and then on every thirteenth, counting files only: of f1 to
  // f15, only f1 and f14 (1 + 13) show, and directory e, added after f7, shifts nothing.
  EXPECT_EQ(view.repaints, (std::vector<std::u16string>{
                               u"Verifying Contents of archive: 0",
                               u"Installing: ",
                               u"Installing: C:\\T\\d\\f1",
                               u"Installing: C:\\T\\d\\f14",
                           }));
  EXPECT_EQ(progress.file_counter, 15u);
}

TEST_F(InstallRunTest, VerificationRepaintsAtEachProgressPoint) {
  // A single file of 2 × 112323 bytes makes verification repaint at 0, 112323 and 224646; the
  // Installing: step and the file's own repaint bring the total to five.
  archive_bytes = ArchiveBuilder().file("big.bin", std::string(2 * 112323, 'b')).bytes();
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  ASSERT_GE(view.repaints.size(), 4u);
  EXPECT_EQ(view.repaints[0], u"Verifying Contents of archive: 0");
  EXPECT_EQ(view.repaints[1], u"Verifying Contents of archive: 112323");
  EXPECT_EQ(view.repaints[2], u"Verifying Contents of archive: 224646");
  EXPECT_EQ(view.repaints[3], u"Installing: ");
  EXPECT_EQ(view.repaints.size(), 5u);  // and the one file
}

TEST_F(InstallRunTest, ShippedShapeRepaintsOneHundredAndOneTimesWhileWriting) {
  ArchiveBuilder builder;
  builder.directory("m");
  for (int i = 0; i < 1302; ++i) builder.file("m\\" + std::to_string(i), "");
  archive_bytes = builder.bytes();
  view.text = u"C:\\T";
  ASSERT_EQ(run(), RunOutcome::kCompleted);
  size_t writing = 0;
  for (const std::u16string& r : view.repaints)
    if (r.starts_with(u"Installing: C:\\T\\m\\")) ++writing;
  // The 1302 empty files are named 0 to 1301; the k-th file, counted from 1, repaints when k is 1,
  // 14, …, 1 + 13 × 100 = 1301, which makes 101 repaints, the last for the file named 1300.
  EXPECT_EQ(writing, 101u);
  EXPECT_EQ(view.repaints.back(), u"Installing: C:\\T\\m\\1300");
  EXPECT_EQ(progress.file_counter, 1302u);
}

TEST_F(InstallRunTest, UpgradeShowsInTheStatusLineUnlessNoCheck) {
  for (const bool skip_probe : {false, true}) {
    SCOPED_TRACE(skip_probe);
    // Loading the product's uninstall key makes an installation present; without no_check the run
    // finds it, sets upgrade and shows Upgrading: on its file repaints.
    ASSERT_TRUE(registry.load_reg_text(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\r\n"));
    no_check = skip_probe;
    // The run does not clear progress or repaints from the previous iteration, so both are reset
    // here.
    progress = InstallProgress{};
    view.repaints.clear();
    ASSERT_EQ(run(), RunOutcome::kCompleted);
    EXPECT_EQ(progress.upgrade, !skip_probe);
    // The last repaint is readme.txt, the first and only file repaint of the default payload.
    EXPECT_EQ(view.repaints.back(), (skip_probe ? u"Installing: " : u"Upgrading: ") +
                                        std::u16string(u"C:\\Program Files\\Tavrine\\manual\\readme.txt"));
  }
}

TEST_F(InstallRunTest, OneTrailingSeparatorIsDropped) {
  const struct {
    std::u16string typed;
    std::u16string location;
  } kCases[] = {
      {u"C:\\T\\", u"C:\\T"},
      {u"C:\\T/", u"C:\\T"},
      {u"C:\\T", u"C:\\T"},
      {u"C:\\T\\\\", u"C:\\T\\"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.typed));
    view.text = c.typed;
    messages.shown.clear();
    ASSERT_EQ(run(), RunOutcome::kCompleted);
    EXPECT_EQ(reg_string(kUninstallKey, u"InstallLocation"), c.location);
    // The shortcut target joins the kept location and the client name with a backslash.
    EXPECT_EQ(shortcuts.saved.back().target, c.location + u"\\TVMGR.exe");
  }
}

TEST_F(InstallRunTest, BlankIsRefusedThenACorrectedDirectoryInstalls) {
  view.text = u"";
  EXPECT_EQ(run(), RunOutcome::kDirectoryRefused);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kBlank});
  // A refused directory stops the run before anything changes: state stays 0, the buttons stay
  // enabled, nothing repaints and no folder is created.
  EXPECT_EQ(progress.install_state, 0);
  EXPECT_EQ(view.disabled, 0);
  EXPECT_TRUE(view.repaints.empty());
  EXPECT_FALSE(exists(u"C:\\Program Files"));

  view.text = u"C:\\Program Files\\Tavrine\\";
  EXPECT_EQ(run(), RunOutcome::kCompleted);
  // The same fixture runs again and messages accumulate, so the list shows the refusal followed by
  // the completion.
  EXPECT_EQ(messages.shown, (std::vector<RecordedMessage>{kBlank, kCompleted}));
  EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\TVMGR.exe"), "MZ client");
}

// The Windows directory's own message for the exact name; a spelling that
// escapes that comparison, and any folder inside, meet the location rule.
TEST_F(InstallRunTest, TheWindowsDirectoryIsRefusedInAnyCase) {
  // Mixed case here, with lower- and upper-case spellings typed below: the comparison ignores
  // case.
  environment.variables[u"windir"] = u"C:\\Windows";
  const RecordedMessage kInside{
      u"You are not permitted to install into \"C:\\Windows\\Lexor\": it is inside the Windows "
      u"directory \"C:\\Windows\". Choose a folder of its own for the Lexor system.",
      u"Invalid Path", mb::kIconError};
  const RecordedMessage kDoubled{
      u"You are not permitted to install into \"C:\\Windows\\\\\": it is the Windows "
      u"directory. Choose a folder of its own for the Lexor system.",
      u"Invalid Path", mb::kIconError};
  const struct {
    std::u16string typed;
    bool refused;
    RecordedMessage message;
  } kCases[] = {
      {u"C:\\Windows", true, kSystemDirectory},      {u"c:\\WINDOWS", true, kSystemDirectory},
      {u"C:\\windows\\", true, kSystemDirectory},    {u"C:\\Windows/", true, kSystemDirectory},
      {u"C:\\Windows\\\\", true, kDoubled},         {u"C:\\Windows\\Lexor", true, kInside},
      {u"C:\\Windowsx", false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.typed));
    view.text = c.typed;
    messages.shown.clear();
    // Reset so that install_state 0 refers to this run only.
    progress = InstallProgress{};
    const RunOutcome outcome = run();
    if (c.refused) {
      EXPECT_EQ(outcome, RunOutcome::kDirectoryRefused);
      EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{c.message});
      EXPECT_EQ(progress.install_state, 0);
    } else {
      EXPECT_EQ(outcome, RunOutcome::kCompleted);
    }
  }
}

TEST_F(InstallRunTest, WindirWithATrailingSeparatorOrUnsetBehavesSoundly) {
  // A windir value with a trailing separator still matches the typed name without one.
  environment.variables[u"windir"] = u"C:\\Windows\\";
  view.text = u"c:\\windows";
  EXPECT_EQ(run(), RunOutcome::kDirectoryRefused);

  // Unset, the system's own Windows directory still refuses it.
  environment.variables.clear();
  messages.shown.clear();
  EXPECT_EQ(run(), RunOutcome::kDirectoryRefused);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].title, u"Invalid Path");
  view.text = u"C:\\Apps\\Lexor";
  messages.shown.clear();
  // An ordinary folder still installs with the environment empty.
  EXPECT_EQ(run(), RunOutcome::kCompleted);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompleted});
}

TEST_F(InstallRunTest, TheUninstallerCopyIsTheFileAtTheModulePathAsGiven) {
  // The run takes its image from Environment::module_path() alone, the
  // module's file name as Windows reports it (the Windows adapter is checked
  // against processes started with misleading command lines in the contract
  // tests). Beside each image lies the decoy a parse of the command line that
  // started it would name (up to the first "/" in quiet mode, ".exe"
  // appended): the copy must be the module's bytes, its name used unchanged.
  const struct {
    const char16_t* module;
    const char16_t* decoy;  // a file a changed or parsed name would reach, or nullptr
    bool quiet;
  } kCases[] = {
      {u"C:\\Setup Files\\lexor setup.EXE", nullptr, false},
      {u"C:\\Setup Files\\setup.bin", u"C:\\Setup Files\\setup.bin.exe", false},
      {u"C:\\dl files/x\\tvsetup.exe", u"C:\\dl files.exe", true},
      {u"C:\\Setup/Files\\lexor setup.exe", u"C:\\Setup.exe", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.module));
    environment.image_path = c.module;
    write_host(c.module, "the module's own bytes");
    if (c.decoy) write_host(c.decoy, "a decoy named by the command line");
    quiet = c.quiet;
    messages.shown.clear();
    ASSERT_EQ(run(), RunOutcome::kCompleted);
    // The copy must hold the module's bytes, never the decoy's.
    EXPECT_EQ(read_host(u"C:\\Program Files\\Tavrine\\tvsetup.exe"), "the module's own bytes");
    // Quiet cases show nothing on success.
    EXPECT_EQ(messages.shown,
              c.quiet ? std::vector<RecordedMessage>{} : std::vector<RecordedMessage>{kCompleted});
  }
}

}  // namespace
}  // namespace tv::testing
