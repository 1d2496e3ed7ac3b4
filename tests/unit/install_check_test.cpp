// tvpack verify's "will install": the installation run's walk rehearsed over
// a fresh install directory, failing on the first record the run would stop at.
#include "tools/tvpack/install_check.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/unit/archive_bytes.h"

namespace tv::tvpack {
namespace {

using test::archive;
using test::dir_record;
using test::file_record;
using test::view;

constexpr std::u16string_view kDefault = u"C:\\Program Files\\Tavrine\\";

TEST(InstallCheck, FirstRecordTheRunWouldStopAt) {
  // Under the default directory (24 characters and "\") a name may have 230 characters.
  const std::string n230(230, 'n'), n231(231, 'n');
  const struct {
    const char* what;
    std::string records;
    std::string problem;  // "" when every record installs
  } kCases[] = {
      {"empty archive", "", ""},
      {"shipped order", dir_record("manual") + dir_record("manual\\english") +
                            file_record("manual\\english\\a.htm", "a") + file_record("TVMGR.exe", "x"), ""},
      {"the install directory itself", dir_record("") + file_record("f", "x"), ""},
      {"folders match without case", dir_record("Manual") + file_record("MANUAL\\caf\xC9", "x") +
                                         file_record("manual/caf\xE9", "y"), ""},
      {"file before its directory", file_record("docs\\a.txt", "a") + dir_record("docs"),
       "record 1 (file \"docs\\a.txt\"): its folder \"docs\" has no directory record before it "
       "(Windows error 3, the path is not found)"},
      {"directory before its parent", dir_record("a") + dir_record("a\\b\\c"),
       "record 2 (directory \"a\\b\\c\"): its folder \"a\\b\" has no directory record before it "
       "(Windows error 3, the path is not found)"},
      {"folder is a file", file_record("docs", "x") + dir_record("docs") + file_record("docs\\a", "y"),
       "record 3 (file \"docs\\a\"): its folder \"docs\" is a file (Windows error 3, the path is not found)"},
      {"file over a directory", dir_record("docs") + file_record("DOCS", "x"),
       "record 2 (file \"DOCS\"): a directory of that name is already there (Windows error 5, access denied)"},
      {"the uninstaller copy", file_record("TvSetup.EXE", "x"),
       "record 1 (file \"TvSetup.EXE\"): it would replace the uninstaller copy tvsetup.exe that the "
       "installation writes first"},
      {"inside the uninstaller copy", dir_record("tvsetup.exe") + file_record("tvsetup.exe\\x", "y"),
       "record 2 (file \"tvsetup.exe\\x\"): its folder \"tvsetup.exe\" is a file (Windows error 3, the path "
       "is not found)"},
      {"longest path", file_record(n230, "x"), ""},
      {"path one too long", file_record(n231, "x"),
       "record 1 (file \"" + n231 + "\"): its path C:\\Program Files\\Tavrine\\" + n231 +
           " has 256 characters, over the installer's limit of 255"},
      {"directory path too long", dir_record(n231),
       "record 1 (directory \"" + n231 + "\"): its path C:\\Program Files\\Tavrine\\" + n231 +
           " has 256 characters, over the installer's limit of 255"},
      {"forbidden character", dir_record("a") + file_record("a\\b?c", "x"),
       "record 2 (file \"a\\b?c\"): its name part \"b?c\" holds '?', which Windows forbids in names"},
      {"trailing dot", dir_record("docs.") + file_record("docs.\\a", "x"),
       "record 1 (directory \"docs.\"): its name part \"docs.\" ends in a dot or a space, which Windows drops"},
      // The run's own walk already refuses device names as corrupt.
      {"device name", file_record("aux.txt", "x"), "corrupt record at offset 5"},
      {"control character", file_record("a\tb", "x"),
       "record 1 (file \"a\tb\"): its name part \"a\tb\" holds a control character, which Windows forbids in names"},
      {"corrupt", file_record("f", "x") + std::string(1, '\2'), "corrupt record at offset 15"},
  };
  for (const auto& c : kCases) {
    const std::string bytes = archive(c.records);
    EXPECT_EQ(check_installation(view(bytes), kDefault), c.problem) << c.what;
  }
}

TEST(InstallCheck, InstallDirectoryLimits) {
  const std::string bytes = archive(dir_record("d") + file_record(std::string("d\\") + std::string(150, 'f'), "x"));
  const struct {
    std::u16string directory;
    std::string problem;
  } kCases[] = {
      {u"", "the install directory is blank"},
      {u"C:\\" + std::u16string(97, u'x'), ""},            // 100 characters
      {u"C:\\" + std::u16string(97, u'x') + u"\\", ""},    // one trailing separator is dropped
      {u"C:\\" + std::u16string(98, u'x'),
       "the install directory has 101 characters, over the installer's limit of 100"},
      // 100 + "\" + 152 = 253 fits; the same under a longer name does not.
      {u"D:\\" + std::u16string(97, u'\u00E9'), ""},
      {u"D:\\Apps\\" + std::u16string(92, u'x') + u"\\\\",
       "the install directory has 101 characters, over the installer's limit of 100"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(check_installation(view(bytes), c.directory), c.problem) << c.directory.size();
  const std::string deep = archive(dir_record("d") + file_record(std::string("d\\") + std::string(153, 'f'), "x"));
  EXPECT_NE(check_installation(view(deep), u"C:\\" + std::u16string(97, u'x')).find("has 256 characters"),
            std::string::npos);
  EXPECT_EQ(check_installation(view(deep), kDefault), "");
}

TEST(InstallCheck, DirectoryTheInstallerRefuses) {
  const std::string bytes = archive(file_record("TVMGR.exe", "x"));
  const std::string refused = "the installer refuses it (\"Invalid Path\"): You are not permitted to install into \"";
  const struct {
    std::u16string_view directory;
    std::string_view reason;  // a part of the refusal; empty when it installs
  } kCases[] = {
      {u"C:\\Windows\\Lexor", "it is inside the Windows directory \"C:\\Windows\""},
      {u"c:/windows/", "it is the Windows directory."},
      {u"C:\\Program Files", "it is a folder of the system or of its users"},
      {u"C:\\Users\\Public\\Desktop\\", "it is a folder of the system or of its users"},
      {u"C:\\users\\", "it is a folder of the system or of its users"},
      {u"D:\\", "the root of a drive or share"},
      {u"\\\\server\\share", "the root of a drive or share"},
      {u"Lexor", "not a full path"},
      {u"\\\\?\\C:\\Lexor", "not a full path"},
      {u"C:\\Apps\\..\\Windows", "Windows would read one of its names as another"},
      {u"C:\\Lexor.", "Windows would read one of its names as another"},
      {u"C:\\Program Files\\Tavrine", ""},
      {u"C:\\Apps\\Lexor~2", ""},
      {u"\\\\server\\share\\Lexor", ""},
  };
  for (const auto& c : kCases) {
    const std::string problem = check_installation(view(bytes), c.directory);
    if (c.reason.empty()) {
      EXPECT_EQ(problem, "") << to_utf8(c.directory);
    } else {
      EXPECT_EQ(problem.rfind(refused + to_utf8(c.directory) + "\"", 0), 0u) << problem;
      EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace tv::tvpack
