// One table of places run through both sides natively: the installation run
// either refuses the place before anything is written, or installs there and
// its uninstaller then removes the installation; a place the run refuses,
// registered by hand, is refused by the uninstaller with nothing changed.
// The table is tests/fixtures/location/both_sides.txt, which the Wine
// scenario of the same name runs too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "location/place_rule.h"
#include "product/exit_codes.h"
#include "tests/unit/install_run_fixture.h"
#include "tests/unit/uninstall_test_tree.h"
#include "uninstall/uninstall.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using testing::RunOutcome;
using testing::snapshot;

// The uninstall entry whose InstallLocation must be gone after every accepted case has been
// uninstalled.
constexpr std::u16string_view kEntry =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";

// One fixture line. installed_at is read only when accepted is true.
struct Case {
  std::u16string place;
  bool accepted = false;
  std::u16string installed_at;  // where the files land, when accepted
};

// Replaces each "{user}" (6 characters) with "bob", the user this layout runs as. The search
// restarts from the beginning each time and ends when none is left, then the text is converted to
// UTF-16.
std::u16string with_user(std::string text) {
  for (size_t at; (at = text.find("{user}")) != std::string::npos;) text.replace(at, 6, "bob");
  return from_utf8(text);
}

// The fixture's lines: place|accepted or refused|installed at|native.
std::vector<Case> both_sides_cases() {
  // The fixture is read from the source tree, so the test depends on TV_SOURCE_DIR pointing at it.
  std::ifstream in(std::string(TV_SOURCE_DIR) + "/tests/fixtures/location/both_sides.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    // Splits the line on '|'. When no bar is left, substr with npos takes the rest of the line, so
    // the last field is never lost.
    for (size_t start = 0;;) {
      const size_t bar = line.find('|', start);
      fields.push_back(line.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // Drops the fourth field, which is not used here, and pads short lines with empty fields so
    // that fields[2] always exists. Any second field other than exactly "accepted" counts as
    // refused.
    fields.resize(3);
    cases.push_back({with_user(fields[0]), fields[1] == "accepted", with_user(fields[2])});
  }
  return cases;
}

class BothSides : public testing::InstallRunTest {
 protected:
  // Laid out as a Wine prefix is; bob runs the installer, anna is another user.
  BothSides() {
    // bob and Public appear both among the protected folders and in the last list, which also
    // holds anna and Default.
    places.machine = {u"C:\\windows",
                      {u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\ProgramData",
                       u"C:\\users", u"C:\\users\\Public", u"C:\\users\\bob",
                       u"C:\\users\\bob\\Desktop", u"C:\\users\\bob\\Documents"},
                      {u"C:\\users\\anna", u"C:\\users\\bob", u"C:\\users\\Default",
                       u"C:\\users\\Public"}};
    // Maps the 8.3 names to their long forms, so a typed C:\PROGRA~1 resolves to C:\Program Files.
    files.short_names = {{u"C:\\PROGRA~1", u"C:\\Program Files"},
                         {u"C:\\Apps\\LEXORL~1", u"C:\\Apps\\Lexor Long"}};
    // These files must survive every uninstall, so each accepted case checks them at its end.
    for (const std::u16string_view kept : kPrecious) testing::write_file(files, kept, "precious");
    for (const std::u16string_view folder :
         {u"C:\\Apps\\Lexor~2", u"C:\\Apps\\Lexor Long", u"C:\\Program Files",
          u"C:\\users\\bob\\Documents", u"C:\\users\\Public\\Documents"})
      testing::make_directory(files, folder);
    // These links let a harmless-looking typed place reach the users' folders, the Windows
    // directory or bob's Documents.
    link(u"C:\\users", u"C:\\Documents and Settings");
    link(u"C:\\windows", u"C:\\alias");
    link(u"C:\\users\\bob\\Documents", u"C:\\Apps\\Linked");
  }
  static constexpr std::u16string_view kPrecious[] = {
      u"C:\\users\\anna\\Desktop\\letter.txt", u"C:\\users\\bob\\Desktop\\letter.txt",
      u"C:\\users\\Default\\AppData\\settings.ini", u"C:\\windows\\victim\\system.dll"};
  // Parent folders are created first because create_directory_symlink throws when the parent of
  // the link is missing.
  void link(std::u16string_view target, std::u16string_view at) {
    fs::create_directories(fs::path(files.host_path(at)).parent_path());
    fs::create_directory_symlink(files.host_path(target), files.host_path(at));
  }
  // The uninstaller shares the installer's registry, files, places and desktop, but records its
  // messages apart so each side's message count can be checked alone.
  int uninstall_now() {
    UninstallContext context{registry, files, uninstall_messages, places, desktop};
    return uninstall(context).exit_code;
  }
  // Doubles backslashes and escapes quotes as .reg string syntax requires. It then writes an
  // InstallLocation and an empty product key, so the uninstaller can be pointed at a place the
  // installer refused.
  void register_by_hand(std::u16string_view location) {
    std::string escaped;
    for (char c : to_utf8(location)) {
      if (c == '\\' || c == '"') escaped += '\\';
      escaped += c;
    }
    ASSERT_TRUE(registry.load_reg_text(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\"
        "Windows\\CurrentVersion\\Uninstall\\Lexor]\n\"InstallLocation\"=\"" + escaped + "\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316]\n"));
  }
  RecordedMessages uninstall_messages;
};

TEST_F(BothSides, EveryPlaceTheRunAcceptsItsUninstallerRemoves) {
  const std::vector<Case> cases = both_sides_cases();
  ASSERT_FALSE(cases.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.place));
    // The leading '-' deletes both keys, so no registration from an earlier case carries into this
    // one.
    ASSERT_TRUE(registry.load_reg_text(
        "Windows Registry Editor Version 5.00\n[-HKEY_LOCAL_MACHINE\\Software\\Tavrine]\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\n"));
    messages.shown.clear();
    uninstall_messages.shown.clear();
    view.text = std::u16string(c.place);
    // The whole tree and the registry are captured before the run, so a refusal can be shown to
    // have written nothing.
    const auto before = snapshot(root_.string());
    const std::string registry_before = registry.export_text();
    const RunOutcome outcome = run();
    if (!c.accepted) {
      EXPECT_EQ(outcome, RunOutcome::kDirectoryRefused);
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].title, u"Invalid Path");
      EXPECT_EQ(snapshot(root_.string()), before);
      EXPECT_EQ(registry.export_text(), registry_before);
      register_by_hand(c.place);
      // The registry is captured after the hand registration, so the uninstaller's refusal must
      // leave even its own entry untouched.
      const auto registered = registry.export_text();
      EXPECT_EQ(uninstall_now(), kExitUninstallIncomplete);
      ASSERT_EQ(uninstall_messages.shown.size(), 1u);
      EXPECT_EQ(uninstall_messages.shown[0].title, u"Uninstall");
      EXPECT_EQ(snapshot(root_.string()), before);
      EXPECT_EQ(registry.export_text(), registered);
      continue;
    }
    // An accepted place must install TVMGR.exe where the fixture says, then be uninstalled
    // completely, leaving no InstallLocation and every precious file in place.
    EXPECT_EQ(outcome, RunOutcome::kCompleted);
    EXPECT_TRUE(exists(std::u16string(c.installed_at) + u"\\TVMGR.exe"));
    EXPECT_EQ(uninstall_now(), kExitOk);
    EXPECT_FALSE(exists(c.installed_at));
    EXPECT_FALSE(registry.value(kEntry, u"InstallLocation").has_value());
    for (const std::u16string_view kept : kPrecious) EXPECT_TRUE(exists(kept)) << to_utf8(kept);
  }
}

}  // namespace
}  // namespace tv
