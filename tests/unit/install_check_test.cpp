// tvpack verify's "will install": the installation run's walk rehearsed over
// a fresh install directory, failing on the first record the run would stop at.
#include "tools/tvpack/install_check.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/unit/archive_bytes.h"
#include "tests/unit/install_check_cases.h"

namespace tv::tvpack {
namespace {

using test::archive;
using test::dir_record;
using test::file_record;
using test::view;

using test::kDefault;

// Each shared row must match check_installation's text exactly under the default directory; a
// failing row is named by its `what`.
TEST(InstallCheck, FirstRecordTheRunWouldStopAt) {
  for (const auto& c : test::install_check_cases()) {
    const std::string bytes = archive(c.records);
    EXPECT_EQ(check_installation(view(bytes), kDefault), c.problem) << c.what;
  }
}

// One archive whose file path, "d\" plus 150 f, is 152 characters, checked under directories on
// both sides of the 100-character limit.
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
  // The 97 é count as 97 characters, not as their UTF-8 bytes, so that directory is 100 long. The
  // "D:\Apps\" row is 100 characters plus two separators; only one is dropped, which leaves 101.
  for (const auto& c : kCases)
    EXPECT_EQ(check_installation(view(bytes), c.directory), c.problem) << c.directory.size();
  // Three more f make the path 155 characters. 100 + 1 + 155 = 256 is one over the 255 limit,
  // while under the 24-character default 24 + 1 + 155 = 180 fits.
  const std::string deep = archive(dir_record("d") + file_record(std::string("d\\") + std::string(153, 'f'), "x"));
  EXPECT_NE(check_installation(view(deep), u"C:\\" + std::u16string(97, u'x')).find("has 256 characters"),
            std::string::npos);
  EXPECT_EQ(check_installation(view(deep), kDefault), "");
}

// A plain one-file archive, so any problem comes from the directory alone.
TEST(InstallCheck, DirectoryTheInstallerRefuses) {
  const std::string bytes = archive(file_record("TVMGR.exe", "x"));
  // Every refusal must start with this text and the directory exactly as given, in UTF-8 and
  // closed by a quote; `reason` then only has to appear somewhere in the message.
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
    // Rows with no reason must install, so "Lexor~2" and a folder under a share are accepted as
    // given.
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
