// Archives with the first record an installation into the default directory
// would stop at, as `tvpack verify` words it: checked against the rehearsal
// and against the real installation run.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tests/unit/archive_bytes.h"

namespace tv::test {

// The default install directory with its separator: 24 characters before the final "\", 25 in all,
// which leaves 255 - 25 = 230 characters for a record's name.
constexpr std::u16string_view kDefault = u"C:\\Program Files\\Tavrine\\";

// One archive and its verdict. `records` holds the record bytes that test::archive wraps into a
// whole archive. `problem` is check_installation's exact text, which must begin "record N (kind
// \"name\"): " or "corrupt record", because the run test reads the record number and name back out
// of it.
struct InstallCheckCase {
  const char* what;
  std::string records;
  std::string problem;  // "" when every record installs
};

// Both the direct check test and the run test use this table, so each row added here also goes
// through the real installation. A row whose problem names record N asserts that the run stops at
// record N, counting from 1.
inline std::vector<InstallCheckCase> install_check_cases() {
  // Under the default directory (24 characters and "\") a name may have 230 characters.
  const std::string n230(230, 'n'), n231(231, 'n');
  // Worked lengths: 25 + 230 = 255 fits, and 25 + 231 = 256 is one over. In "trailing dot", record
  // 2 also has the dot, but record 1 is reported because the first failing record wins. "folders
  // match without case" also mixes "\" and "/" as separators.
  return {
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
}

}  // namespace tv::test
