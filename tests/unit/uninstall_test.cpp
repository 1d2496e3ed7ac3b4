/*
 * Runs uninstall() end to end over a registry loaded from a regedit fixture and a real file tree
 * under a temporary root. Each test compares the exit code, the messages shown, the log notes and
 * exact before-and-after exports of the registry and listings of the files. SetUp loads the hive
 * and plants the files; run_with then fixes the protected places, builds the context from the
 * current hive and checks that no registry or file handle is left open. The expected results are
 * derived from remember(), so that call must follow any seed() or plant_files() and come before
 * the run.
 */
#include "uninstall/uninstall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "platform/host/host_places.h"
#include "platform/host/host_log_file.h"
#include "platform/host/host_registry.h"
#include "platform/logged_messages.h"
#include "platform/host/host_ui.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"
#include "tests/unit/uninstall_test_tree.h"

namespace tv {
namespace {

using testing::exists;
using testing::snapshot;
using testing::write_file;
namespace fs = std::filesystem;

// The uninstall entry; its InstallLocation names the tree to remove.
constexpr std::u16string_view kLexorKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";
// The dated version key. The cases below show it is deleted before the uninstall entry: if this
// key cannot go, the entry stays.
constexpr std::u16string_view kVersionKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316";
// The parent of the version key; its other subkeys must survive the removal.
constexpr std::u16string_view kVersionsKey = u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0";
constexpr std::u16string_view kShortcut = u"C:\\Users\\All Users\\Desktop\\Lexor Client.lnk";
// The completion message; note that it is shown with a warning icon, not an information one.
const RecordedMessage kCompletion{u"The Lexor system has been uninstalled from the system.",
                                  u"Uninstall Complete", mb::kIconWarning};

// Read in binary so the fixture's bytes and line endings reach the parser unchanged.
std::string read_fixture() {
  std::ifstream in(std::string(TV_SOURCE_DIR) + "/tests/fixtures/uninstall/installed.reg",
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A value line setting InstallLocation to exactly these UTF-16 units (no
// terminator added) followed by extra raw bytes.
std::string location_bytes(std::u16string_view units, std::string_view extra = "") {
  // Each UTF-16 unit is written low byte first as two hex digits and a comma, so u"C" (0x0043)
  // becomes "43,00,". The extra bytes follow one by one, which lets a test write odd lengths or
  // embedded terminators, and the trailing comma is trimmed at the end.
  std::string line = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                     "Uninstall\\Lexor]\n\"InstallLocation\"=hex(1):";
  // Room for two hex digits, the comma and the null that snprintf adds.
  char byte[4];
  auto add = [&](unsigned value) {
    std::snprintf(byte, sizeof byte, "%02x,", value & 0xFF);
    line += byte;
  };
  for (char16_t unit : units) {
    add(unit);
    add(unit >> 8);
  }
  for (char c : extra) add(static_cast<unsigned char>(c));
  if (line.back() == ',') line.pop_back();
  return line + "\n";
}

// Writes a quoted string value with each backslash and quote escaped, so "C:\\Windows" appears in
// the file as "C:\\\\Windows".
std::string location_text(std::u16string_view location) {
  std::string escaped;
  for (char c : to_utf8(location)) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\n"
         "\"InstallLocation\"=\"" + escaped + "\"\n";
}

class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hive->load_reg_text(read_fixture()));
    plant_files();
  }

  // The installed tree with what the client added, the desktop, and places
  // outside the installation that must never change. Rewrites what is gone.
  void plant_files() {
    write_file(files, u"C:\\Program Files\\Tavrine\\tvsetup.exe", "uninstaller");
    write_file(files, u"C:\\Program Files\\Tavrine\\TVMGR.exe", "client");
    write_file(files, u"C:\\Program Files\\Tavrine\\.profile", "dot file");
    write_file(files, u"C:\\Program Files\\Tavrine\\doc\\index.html", "doc");
    write_file(files, u"C:\\Program Files\\Tavrine\\doc\\.profile", "dot file deeper");
    write_file(files, u"C:\\Program Files\\Tavrine\\doc\\img\\logo.png", "png");
    write_file(files, u"C:\\Program Files\\Tavrine\\client.log", "written by the client");
    write_file(files, u"C:\\Program Files\\Tavrine\\.cache\\session", "cache");
    write_file(files, u"C:\\Program Files\\Tavrine\\.cache\\deep\\entry", "cache");
    write_file(files, kShortcut, "shortcut");
    write_file(files, u"C:\\Users\\All Users\\Desktop\\Other.lnk", "someone else's");
    write_file(files, u"C:\\Program Files\\Other\\keep.exe", "another program");
    write_file(files, u"C:\\Windows\\System32\\kernel32.dll", "system");
    write_file(files, u"C:\\Users\\anna\\Documents\\letter.doc", "precious");
  }

  int run() { return run_with(messages); }

  int run_with(Messages& shown) {
    // Narrower than the guard test's set, and set again on every run. The desktop folder is not
    // listed here, yet it is still refused below.
    places.machine = {u"C:\\Windows",
                      {u"C:\\Program Files", u"C:\\ProgramData", u"C:\\Users",
                       u"C:\\Users\\anna", u"C:\\Users\\anna\\Desktop",
                       u"C:\\Users\\anna\\Documents"},
                      {}};
    // Built on each run from the current hive pointer, so a hive swapped in by seed() is the one
    // the run uses.
    UninstallContext context{*hive, files, shown, places, desktop, silent};
    const int code = uninstall(context).exit_code;
    // Every registry and file handle the uninstall opened must be closed by the time it returns.
    EXPECT_EQ(hive->open_handles(), 0u);
    EXPECT_EQ(files.open_handles(), 0u);
    return code;
  }

  // The registry export after removing the keys given as regedit "[-key]" lines.
  std::string export_without(const std::string& deletions) {
    // Rebuilt from the remembered export, so remember() must run before export_without is called.
    HostRegistry expected;
    EXPECT_TRUE(expected.load_reg_text(registry_before));
    EXPECT_TRUE(expected.load_reg_text("Windows Registry Editor Version 5.00\n" + deletions));
    return expected.export_text();
  }

  // Takes the snapshots that the expect_ helpers compare against.
  void remember() {
    registry_before = hive->export_text();
    files_before = snapshot(temp.path());
  }
  void expect_unchanged() {
    EXPECT_EQ(hive->export_text(), registry_before);
    EXPECT_EQ(snapshot(temp.path()), files_before);
    // Also requires that no message was shown, so callers clear messages.shown after any earlier
    // run.
    EXPECT_TRUE(messages.shown.empty());
  }
  // The listing before, without the installed tree except what must stay.
  std::map<std::string, std::string> files_after_removal(
      std::initializer_list<std::string> staying = {".cache", ".cache/session", ".cache/deep",
                                                    ".cache/deep/entry", ""}) {
    // By default the .cache subtree and the tree folder itself ("" stands for the folder) stay,
    // while both .profile files are removed.
    auto listing = files_before;
    const std::string tree = "C/Program Files/Tavrine";
    std::erase_if(listing, [&](const auto& e) {
      if (!e.first.starts_with(tree)) return false;
      for (const std::string& s : staying)
        if (e.first == (s.empty() ? tree : tree + "/" + s)) return false;
      return true;
    });
    // The product's desktop shortcut goes as well; the other shortcut on the desktop stays.
    listing.erase("C/Users/All Users/Desktop/Lexor Client.lnk");
    return listing;
  }

  // Replaces the hive with the fixture and these regedit lines on top.
  void seed(const std::string& reg) {
    // A fresh hive, so refusals or faults set up for an earlier case do not carry over.
    hive = std::make_unique<HostRegistry>();
    ASSERT_TRUE(hive->load_reg_text(read_fixture()));
    // The regedit header is prepended so the case's lines load on top of the fixture.
    ASSERT_TRUE(hive->load_reg_text("Windows Registry Editor Version 5.00\n" + reg));
  }

  testing::TempRoot temp;
  HostFiles files{temp.path()};
  HostPlaces places{files};
  // Held by pointer so seed() can replace the whole hive between cases.
  std::unique_ptr<HostRegistry> hive = std::make_unique<HostRegistry>();
  RecordedMessages messages;
  bool silent = false;
  std::u16string desktop = u"C:\\Users\\All Users\\Desktop";
  std::string registry_before;
  std::map<std::string, std::string> files_before;
};

TEST_F(Uninstall, RemovesTheTreeShortcutVersionKeyAndEntry) {
  remember();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompletion});
  EXPECT_EQ(snapshot(temp.path()), files_after_removal());
  // The two keys that go, written as regedit deletions and applied to the remembered export.
  const std::string removed = "[-" + to_utf8(kVersionKey) + "]\n[-" + to_utf8(kLexorKey) + "]\n";
  EXPECT_EQ(hive->export_text(), export_without(removed));
  // Only the dated key under 2.0 is removed; its siblings remain.
  EXPECT_EQ(hive->subkey_names(kVersionsKey),
            (std::vector<std::u16string>{u"20170101", u"Servers"}));
}

// "/uninstall /q": the same removal, no completion message, the steps in the log.
TEST_F(Uninstall, SilentRemovesTheSameWithoutTheCompletionMessage) {
  silent = true;
  remember();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(snapshot(temp.path()), files_after_removal());
  const std::string removed = "[-" + to_utf8(kVersionKey) + "]\n[-" + to_utf8(kLexorKey) + "]\n";
  EXPECT_EQ(hive->export_text(), export_without(removed));
  // The notes must appear in exactly this order, ending with the note that the completion message
  // was skipped.
  EXPECT_EQ(messages.notes,
            (std::vector<std::u16string>{
                u"install directory: C:\\Program Files\\Tavrine",
                u"files removed: the install directory's tree, where it could be",
                u"shortcut: removed where it could be", u"keys removed: version key 20180316",
                u"keys removed: uninstall entry Lexor",
                u"silent uninstall: completion message not shown"}));
}

// Errors are still shown on a visible desktop: only the completion goes.
TEST_F(Uninstall, SilentStillShowsTheRefusal) {
  silent = true;
  // InstallLocation points at the system folder, which must be refused.
  seed("[" + to_utf8(kLexorKey) + "]\n\"InstallLocation\"=\"C:\\\\Windows\"\n");
  EXPECT_EQ(run(), kExitUninstallIncomplete);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].title, u"Uninstall");
  // The log records that the refusal happened before anything was removed.
  EXPECT_EQ(messages.notes.back(), u"uninstall stopped: not a Lexor installation folder, nothing removed");
}

// A plain /uninstall as SYSTEM: every message is logged and answered unseen,
// the exit codes are those of a run with someone at the screen.
TEST_F(Uninstall, OnAnInvisibleStationNothingWaits) {
  // Each case is run through a logging wrapper and checked against a line the log must hold,
  // including its CRLF ending.
  struct Case {
    const char* name;
    std::string reg;
    int code;
    std::string logged;  // a line the log must hold
  } const kCases[] = {
      {"completes", "", kExitOk,
       "message \"Uninstall Complete\": The Lexor system has been uninstalled from the system.\r\n"
       "answer: OK (not shown: the window station is not visible)\r\n"},
      {"refuses", "[" + to_utf8(kLexorKey) + "]\n\"InstallLocation\"=\"C:\\\\Windows\"\n",
       kExitUninstallIncomplete,
       "message \"Uninstall\": The Lexor software cannot be uninstalled from \"C:\\Windows\""},
      {"nothing registered", "[-" + to_utf8(kLexorKey) + "]\n", kExitOk,
       "uninstall entry: absent, nothing to uninstall\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    seed(c.reg);
    // The files are planted again because the previous case removed the tree.
    plant_files();
    messages.shown.clear();
    HostLogFile file;
    RunLog log(&file);
    // Wraps the recorded messages with the log; the checks below expect nothing to reach the
    // recorded list.
    LoggedMessages unattended(messages, log, false);
    EXPECT_EQ(run_with(unattended), c.code);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(file.text.find(c.logged), std::string::npos) << file.text;
  }
}

// After a full run the entry is gone, so a second run exits OK and changes nothing anywhere.
TEST_F(Uninstall, ASecondRunChangesNothing) {
  ASSERT_EQ(run(), kExitOk);
  messages.shown.clear();
  remember();
  EXPECT_EQ(run(), kExitOk);
  expect_unchanged();
}

// Silent ends before anything is removed.
TEST_F(Uninstall, EndsBeforeRemovingAnything) {
  // None of these cases touch anything. A missing entry or an empty location exits OK, while a
  // directory that is gone or an oversized value exits incomplete.
  const struct {
    const char* what;
    std::string reg;  // applied on top of the fixture
    int code;
  } kCases[] = {
      {"no uninstall entry", "[-" + to_utf8(kLexorKey) + "]\n", kExitOk},
      {"no Uninstall key",
       "[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\n", kExitOk},
      {"no Software key", "[-HKEY_LOCAL_MACHINE\\Software]\n", kExitOk},
      {"InstallLocation absent", "[" + to_utf8(kLexorKey) + "]\n\"InstallLocation\"=-\n", kExitOk},
      {"InstallLocation empty", location_text(u""), kExitOk},
      {"InstallLocation only a terminator", location_bytes(u"", std::string(2, '\0')), kExitOk},
      {"install directory deleted by hand", location_text(u"C:\\Program Files\\Gone"),
       kExitUninstallIncomplete},
      {"larger than 2048 bytes", location_text(u"C:\\Program Files\\Tavrine\\" +
                                               std::u16string(1000, u'x')),
       kExitUninstallIncomplete},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    seed(c.reg);
    remember();
    EXPECT_EQ(run(), c.code);
    expect_unchanged();
  }
}

// Ends after the installed files and the shortcut are gone: the product stays
// registered, so the exit code says the uninstall is incomplete.
TEST_F(Uninstall, EndsAfterTheFilesWithTheEntryLeft) {
  // In each case the files and shortcut go, but the entry stays because a version key is missing,
  // has a subkey or refuses DELETE; "removed" lists what did go.
  const struct {
    const char* what;
    std::string reg;
    std::function<void(HostRegistry&)> refuse;
    std::string removed;  // keys gone, as regedit deletions
  } kCases[] = {
      {"no Tavrine key", "[-HKEY_LOCAL_MACHINE\\Software\\Tavrine]\n", nullptr, ""},
      {"no 2.0 key", "[-" + to_utf8(kVersionsKey) + "]\n", nullptr, ""},
      {"20180316 absent", "[-" + to_utf8(kVersionKey) + "]\n", nullptr, ""},
      {"20180316 holds a sub-key", "[" + to_utf8(kVersionKey) + "\\Sub]\n", nullptr, ""},
      {"2.0 refuses DELETE", "",
       [](HostRegistry& r) { r.refuse_access(kVersionsKey, reg::kDelete); }, ""},
      {"20180316 refuses DELETE", "",
       [](HostRegistry& r) { r.refuse_access(kVersionKey, reg::kDelete); }, ""},
      {"Lexor cannot be deleted", "",
       [](HostRegistry& r) {
         // Fails only the deletion of a key named Lexor, with access denied; every other operation
         // returns 0.
         r.fault = [](RegOp op, std::u16string_view, std::u16string_view name) {
           return op == RegOp::kDeleteKey && name == u"Lexor" ? win_error::kAccessDenied : 0u;
         };
       },
       "[-" + to_utf8(kVersionKey) + "]\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    plant_files();
    seed(c.reg);
    if (c.refuse) c.refuse(*hive);
    remember();
    EXPECT_EQ(run(), kExitUninstallIncomplete);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(snapshot(temp.path()), files_after_removal());
    EXPECT_EQ(hive->export_text(), export_without(c.removed));
    EXPECT_TRUE(hive->key_exists(kLexorKey));
  }
}

TEST_F(Uninstall, AFileInUseStaysAndTheUninstallCompletes) {
  // The held file cannot be deleted and stays, yet the run still completes and the entry is
  // deleted.
  files.hold_open(u"C:\\Program Files\\Tavrine\\tvsetup.exe");
  remember();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompletion});
  EXPECT_EQ(snapshot(temp.path()),
            files_after_removal({".cache", ".cache/session", ".cache/deep", ".cache/deep/entry",
                                 "tvsetup.exe", ""}));
  EXPECT_FALSE(hive->key_exists(kLexorKey));
}

TEST_F(Uninstall, AMissingShortcutIsPassedOver) {
  // The shortcut is deleted on the host before the run, so the uninstall finds nothing there.
  fs::remove(files.host_path(kShortcut));
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompletion});
}

// Without a desktop path "%s\%s" would name "\Lexor Client.lnk" at the root
// of the current drive; nothing is deleted there.
TEST_F(Uninstall, NoDesktopPathMeansNoShortcutIsTouched) {
  desktop.clear();
  write_file(files, u"\\Lexor Client.lnk", "not ours");
  EXPECT_EQ(run(), kExitOk);
  EXPECT_TRUE(exists(files, u"\\Lexor Client.lnk"));
  EXPECT_TRUE(exists(files, kShortcut));
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompletion});
}

// Keys opened only for reading never ask for more: refusing every other right
// on them does not stop the uninstall; refusing DELETE where it is needed does.
TEST_F(Uninstall, AccessMasks) {
  // These keys allow only reading and the entry and the 2.0 key allow only reading plus DELETE;
  // the run still succeeds, so it asks for no more than that.
  const std::u16string_view kReadOnly[] = {
      u"HKEY_LOCAL_MACHINE\\Software",
      u"HKEY_LOCAL_MACHINE\\Software\\Microsoft",
      u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows",
      u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion",
      u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
      u"HKEY_LOCAL_MACHINE\\Software\\Tavrine",
      u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle"};
  for (auto key : kReadOnly) hive->refuse_access(key, ~reg::kKeyRead);
  hive->refuse_access(kLexorKey, ~reg::kKeyReadDelete);
  hive->refuse_access(kVersionsKey, ~reg::kKeyReadDelete);
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{kCompletion});
}

// With DELETE refused on the entry, not even the files are touched and no message is shown.
TEST_F(Uninstall, AnEntryThatCannotBeOpenedForDeletionIsLeftWhole) {
  hive->refuse_access(kLexorKey, reg::kDelete);
  remember();
  EXPECT_EQ(run(), kExitUninstallIncomplete);
  expect_unchanged();
}

// Places that are not an installation: nothing anywhere changes, the user
// is told which folder was refused, and the exit code says so.
TEST_F(Uninstall, RefusesToEmptyAPlaceThatIsNotAnInstallation) {
  // Precious files sit where the relative and linked locations below could resolve.
  write_file(files, u"CWD\\Tavrine\\work.doc", "precious, relative to the current directory");
  write_file(files, u"C:\\Apps\\keep.txt", "precious");
  // A directory link to Documents, which must be refused as a link.
  fs::create_directory_symlink(files.host_path(u"C:\\Users\\anna\\Documents"),
                               files.host_path(u"C:\\Apps\\Linked"));
  // The locations cover roots, system folders, ".." climbing out of the tree, relative forms, a
  // bare share and a directory link.
  const std::u16string_view kLocations[] = {
      u"C:\\",
      u"C:",
      u"C:\\Windows",
      u"c:\\windows\\system32",
      u"C:\\Program Files",
      u"C:\\Program Files\\",
      u"C:\\Program Files\\Tavrine\\..",
      u"C:\\Program Files\\Tavrine\\..\\..\\Windows",
      u"C:/Program Files/Tavrine/../../Users/anna",
      u"C:\\Users",
      u"C:\\Users\\anna\\Documents",
      u"C:\\Users\\All Users\\Desktop",
      u"Tavrine",
      u"\\Program Files\\Tavrine",
      u"\\\\server\\share",
      u"C:\\Apps\\Linked",
  };
  for (auto location : kLocations) {
    SCOPED_TRACE(to_utf8(location));
    seed(location_text(location));
    remember();
    // Cleared so that only this case's refusal is compared.
    messages.shown.clear();
    EXPECT_EQ(run(), kExitUninstallIncomplete);
    EXPECT_EQ(hive->export_text(), registry_before);
    EXPECT_EQ(snapshot(temp.path()), files_before);
    // The refusal quotes the location exactly as stored, not in canonical form, and carries an
    // error icon.
    const RecordedMessage refusal{
        u"The Lexor software cannot be uninstalled from \"" + std::u16string(location) +
            u"\" because that folder is not a Lexor installation folder. Nothing has been removed.",
        u"Uninstall", mb::kIconError};
    EXPECT_EQ(messages.shown, std::vector<RecordedMessage>{refusal});
  }
}

// Links inside the tree are removed without being followed; the snapshot does not follow links, so
// the targets in Documents must still be listed.
TEST_F(Uninstall, ALinkInsideTheTreeIsRemovedAndItsTargetKept) {
  write_file(files, u"C:\\Users\\anna\\Documents\\sub\\report.doc", "precious");
  fs::create_directory_symlink(files.host_path(u"C:\\Users\\anna\\Documents"),
                               files.host_path(u"C:\\Program Files\\Tavrine\\doc\\linked"));
  fs::create_symlink(files.host_path(u"C:\\Users\\anna\\Documents\\letter.doc"),
                     files.host_path(u"C:\\Program Files\\Tavrine\\letter.lnk"));
  remember();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(snapshot(temp.path()), files_after_removal());
}

// InstallLocation is read within its 2048 bytes whether or not it ends with a
// terminator; the text ends at the first terminator.
TEST_F(Uninstall, InstallLocationWithinItsBuffer) {
  // The 200-unit segments grow the path to 203, 404, 605, 806 and 1007 units, and the last segment
  // of 15 units brings it to exactly 1023.
  std::u16string longest = u"C:\\" + std::u16string(200, u'L');
  while (longest.size() + 201 < 1023) longest += u"\\" + std::u16string(200, u'L');
  longest += u"\\" + std::u16string(1023 - longest.size() - 1, u'L');
  ASSERT_EQ(longest.size(), 1023u);
  const std::u16string tree = u"C:\\Apps\\Lexor";
  const struct {
    const char* what;
    std::string reg;
    std::u16string directory;
    int code;
  } kCases[] = {
      {"no terminator", location_bytes(tree), tree, kExitOk},
      {"an odd trailing byte", location_bytes(tree, "\x41"), tree, kExitOk},
      {"garbage after the terminator", location_bytes(tree, std::string("\0\0C\0:\0", 6)), tree,
       kExitOk},
      {"1023 characters and no terminator", location_bytes(longest), longest, kExitOk},
      {"1024 characters fill the bound", location_bytes(longest + u"M"), longest + u"M",
       kExitUninstallIncomplete},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    plant_files();
    // Gives the directory content so the check below sees whether its tree was removed.
    write_file(files, c.directory + u"\\f", "x");  // "%s\%s" still fits at 1023
    seed(c.reg);
    messages.shown.clear();
    EXPECT_EQ(run(), c.code);
    // On success the whole directory is gone; otherwise it is left in place.
    EXPECT_EQ(exists(files, c.directory), c.code != kExitOk);
    // The completion message appears only on success; the 1024-unit case, whose text fills all
    // 2048 bytes, shows nothing.
    EXPECT_EQ(messages.shown.size(), c.code == kExitOk ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tv
