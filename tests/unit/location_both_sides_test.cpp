// One table of places run through both sides natively: the installation run
// either refuses the place before anything is written, or installs there and
// its uninstaller then removes the installation; a place the run refuses,
// registered by hand, is refused by the uninstaller with nothing changed.
#include <gtest/gtest.h>

#include <filesystem>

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

constexpr std::u16string_view kEntry =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";

class BothSides : public testing::InstallRunTest {
 protected:
  BothSides() {
    places.machine = {u"C:\\Windows",
                      {u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\ProgramData",
                       u"C:\\Users", u"C:\\Users\\Public", u"C:\\Users\\anna",
                       u"C:\\Users\\anna\\Desktop", u"C:\\Users\\anna\\Documents"}};
    testing::write_file(files, u"C:\\Users\\anna\\Desktop\\letter.txt", "precious");
    testing::write_file(files, u"C:\\Windows\\victim\\system.dll", "precious");
    testing::make_directory(files, u"C:\\Apps\\Lexor~2");
    testing::make_directory(files, u"C:\\Users\\anna\\Documents");
    link(u"C:\\Users", u"C:\\Documents and Settings");
    link(u"C:\\Windows", u"C:\\alias");
    link(u"C:\\Users\\anna\\Documents", u"C:\\Apps\\Linked");
  }
  void link(std::u16string_view target, std::u16string_view at) {
    fs::create_directories(fs::path(files.host_path(at)).parent_path());
    fs::create_directory_symlink(files.host_path(target), files.host_path(at));
  }
  int uninstall_now() {
    UninstallContext context{registry, files, uninstall_messages, places, desktop};
    return uninstall(context).exit_code;
  }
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
  const struct {
    std::u16string_view place;
    bool accepted;
    std::u16string_view installed_at;  // where the files land, when accepted
  } kCases[] = {
      {u"C:\\Apps\\Lexor", true, u"C:\\Apps\\Lexor"},
      {u"C:/Apps//Lexor/", true, u"C:\\Apps\\Lexor"},
      {u"C:\\Apps\\Lexor~2", true, u"C:\\Apps\\Lexor~2"},
      {u"C:\\Apps\\Linked\\Lexor", true, u"C:\\Users\\anna\\Documents\\Lexor"},
      {u"C:\\Documents and Settings\\anna\\Lexor", true, u"C:\\Users\\anna\\Lexor"},
      {u"C:\\Program Files\\Tavrine\\", true, u"C:\\Program Files\\Tavrine"},
      {u"C:\\Program Files", false, u""},
      {u"C:\\Program Files\\\\", false, u""},
      {u"c:/PROGRAM FILES/", false, u""},
      {u"C:\\Windows\\Lexor", false, u""},
      {u"C:\\Windows\\\\", false, u""},
      {u"C:/Windows/", false, u""},
      {u"C:\\WINDOWS.\\Lexor", false, u""},
      {u"C:\\", false, u""},
      {u"D:\\", false, u""},
      {u"C:\\Apps\\..\\Windows", false, u""},
      {u"C:\\Apps\\Lexor.", false, u""},
      {u"C:\\Apps\\Lexor \\", false, u""},
      {u"\\\\?\\C:\\Apps\\Lexor", false, u""},
      {u"\\\\.\\C:\\Apps\\Lexor", false, u""},
      {u"Apps\\Lexor", false, u""},
      {u"\\Apps\\Lexor", false, u""},
      {u"C:\\Users\\Public", false, u""},
      {u"C:\\alias\\victim", false, u""},
      {u"C:\\alias", false, u""},
      {u"C:\\Apps\\Linked", false, u""},
      {u"C:\\Documents and Settings\\anna\\Desktop", false, u""},
      {u"C:\\DOCUMENTS AND SETTINGS\\ANNA\\DESKTOP\\", false, u""},
      {u"C:\\Documents and Settings\\anna", false, u""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.place));
    ASSERT_TRUE(registry.load_reg_text(
        "Windows Registry Editor Version 5.00\n[-HKEY_LOCAL_MACHINE\\Software\\Tavrine]\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\n"));
    messages.shown.clear();
    uninstall_messages.shown.clear();
    view.text = std::u16string(c.place);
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
      const auto registered = registry.export_text();
      EXPECT_EQ(uninstall_now(), kExitUninstallIncomplete);
      ASSERT_EQ(uninstall_messages.shown.size(), 1u);
      EXPECT_EQ(uninstall_messages.shown[0].title, u"Uninstall");
      EXPECT_EQ(snapshot(root_.string()), before);
      EXPECT_EQ(registry.export_text(), registered);
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::kCompleted);
    EXPECT_TRUE(exists(std::u16string(c.installed_at) + u"\\TVMGR.exe"));
    EXPECT_EQ(uninstall_now(), kExitOk);
    EXPECT_FALSE(exists(c.installed_at));
    EXPECT_FALSE(registry.value(kEntry, u"InstallLocation").has_value());
    EXPECT_TRUE(exists(u"C:\\Users\\anna\\Desktop\\letter.txt"));
    EXPECT_TRUE(exists(u"C:\\Windows\\victim\\system.dll"));
  }
}

}  // namespace
}  // namespace tv
