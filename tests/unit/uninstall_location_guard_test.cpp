/*
 * Tests check_install_location against a table of locations and one fixed set of protected places.
 * Each case checks the verdict, and checks that the canonical form is written only when the
 * location is allowed. Further tests show that unusable protected entries are skipped rather than
 * fatal, that folder_name_equal folds case beyond A to Z, and that directory_is_link reports only
 * real directory links on a temporary host tree reached through Windows paths.
 */
#include <gtest/gtest.h>

#include "tests/unit/uninstall_test_tree.h"
#include "uninstall/install_location_guard.h"

namespace tv {
namespace {

using V = LocationVerdict;

// The first entry is the system folder and the rest are folders that must not be emptied. They
// include a profile on another drive and a name with a non-ASCII capital, so the table can show
// whole-name matching across drives and case folding outside ASCII.
const ProtectedPlaces kPlaces{
    u"C:\\Windows",
    {u"C:\\Program Files", u"C:\\Program Files (x86)", u"C:\\ProgramData", u"C:\\Users",
     u"C:\\Users\\anna", u"C:\\Users\\anna\\Desktop", u"C:\\Users\\anna\\Documents",
     u"C:\\Users\\Public\\Desktop", u"C:\\Users\\Public\\Documents", u"D:\\Home\\Profiles\\bob",
     u"C:\\Users\\\u00C4rger"}};

// Allowed locations come back with separators turned to backslashes, repeated ones collapsed and a
// trailing one dropped, while the letter case stays as written: "c:/program files//tavrine/"
// becomes "c:\\program files\\tavrine". Near misses such as "C:\\WindowsApps" or
// "C:\\Windows2\\..." are allowed, so protection matches whole folder names rather than prefixes.
// Device forms such as "\\\\?\\" and "\\\\.\\" count as not absolute.
TEST(InstallLocationGuard, Table) {
  const struct {
    std::u16string_view location;
    V verdict;
    // Compared only for allowed cases; the refused rows leave it empty.
    std::u16string_view canonical;  // when allowed
  } kCases[] = {
      {u"C:\\Program Files\\Tavrine", V::kAllowed, u"C:\\Program Files\\Tavrine"},
      {u"C:\\Program Files\\Tavrine\\", V::kAllowed, u"C:\\Program Files\\Tavrine"},
      {u"c:/program files//tavrine/", V::kAllowed, u"c:\\program files\\tavrine"},
      {u"D:\\Apps\\Lexor", V::kAllowed, u"D:\\Apps\\Lexor"},
      {u"C:\\Users\\anna\\Lexor", V::kAllowed, u"C:\\Users\\anna\\Lexor"},
      {u"C:\\WindowsApps", V::kAllowed, u"C:\\WindowsApps"},
      {u"C:\\Windows2\\Lexor", V::kAllowed, u"C:\\Windows2\\Lexor"},
      {u"D:\\Home\\Other", V::kAllowed, u"D:\\Home\\Other"},
      {u"C:\\ Windows", V::kAllowed, u"C:\\ Windows"},
      {u"\\\\server\\share\\Lexor", V::kAllowed, u"\\\\server\\share\\Lexor"},
      {u"//server/share/Lexor/", V::kAllowed, u"\\\\server\\share\\Lexor"},
      {u"\\\\host\\C$\\Apps\\Lexor", V::kAllowed, u"\\\\host\\C$\\Apps\\Lexor"},
      // not absolute
      {u"", V::kNotAbsolute, u""},
      {u"Tavrine", V::kNotAbsolute, u""},
      {u"Program Files\\Tavrine", V::kNotAbsolute, u""},
      {u"\\Tavrine", V::kNotAbsolute, u""},
      {u"C:Tavrine", V::kNotAbsolute, u""},
      {u"C:", V::kNotAbsolute, u""},
      {u"1:\\Tavrine", V::kNotAbsolute, u""},
      {u"\\\\server", V::kNotAbsolute, u""},
      {u"\\\\server\\", V::kNotAbsolute, u""},
      {u"\\\\\\share\\x", V::kNotAbsolute, u""},
      {u"\\\\server\\\\share\\x", V::kNotAbsolute, u""},
      {u"\\\\?\\C:\\Windows", V::kNotAbsolute, u""},
      {u"\\\\.\\C:\\Tavrine", V::kNotAbsolute, u""},
      {u"\\\\?\\UNC\\server\\share\\x", V::kNotAbsolute, u""},
      // roots
      {u"C:\\", V::kRoot, u""},
      {u"c:/", V::kRoot, u""},
      {u"C:\\\\", V::kRoot, u""},
      {u"\\\\server\\share", V::kRoot, u""},
      {u"\\\\server\\share\\", V::kRoot, u""},
      {u"//server/share/", V::kRoot, u""},
      // names Windows would read as another place
      {u"C:\\Program Files\\Tavrine\\..", V::kUnclearName, u""},
      {u"C:\\Program Files\\.\\Tavrine", V::kUnclearName, u""},
      {u"C:\\Tavrine\\..\\Windows", V::kUnclearName, u""},
      {u"C:\\Windows.", V::kUnclearName, u""},
      {u"C:\\Windows \\System32", V::kUnclearName, u""},
      {u"C:\\Tavrine\\...", V::kUnclearName, u""},
      {u"C:\\PROGRA~1", V::kUnclearName, u""},
      {u"C:\\DOCUME~1\\anna", V::kUnclearName, u""},
      {u"C:\\Windows::$INDEX_ALLOCATION", V::kUnclearName, u""},
      {u"C:\\Tav*", V::kUnclearName, u""},
      {u"C:\\Tav?ine", V::kUnclearName, u""},
      {u"C:\\Tav\tine", V::kUnclearName, u""},
      {u"\\\\??\\C:\\Windows", V::kUnclearName, u""},
      // system places
      {u"C:\\Windows", V::kSystemFolder, u""},
      {u"c:\\WINDOWS\\", V::kSystemFolder, u""},
      {u"C:\\Windows\\System32", V::kSystemFolder, u""},
      {u"C:/windows/temp/Lexor", V::kSystemFolder, u""},
      {u"C:\\Program Files", V::kSystemFolder, u""},
      {u"C:\\PROGRAM FILES\\", V::kSystemFolder, u""},
      {u"C:\\Program Files (x86)", V::kSystemFolder, u""},
      {u"C:\\ProgramData", V::kSystemFolder, u""},
      {u"C:\\Users", V::kSystemFolder, u""},
      {u"C:\\users\\ANNA", V::kSystemFolder, u""},
      {u"C:\\Users\\anna\\Desktop", V::kSystemFolder, u""},
      {u"C:\\Users\\anna\\Documents\\", V::kSystemFolder, u""},
      {u"C:\\Users\\Public\\Documents", V::kSystemFolder, u""},
      {u"C:\\Users\\Public", V::kSystemFolder, u""},    // holds a protected folder
      {u"D:\\Home", V::kSystemFolder, u""},             // holds a profile
      {u"c:\\users\\\u00E4rger", V::kSystemFolder, u""},  // folded beyond A to Z
      {u"\\\\host\\C$\\Windows\\Temp", V::kSystemFolder, u""},
      {u"\\\\host\\c$\\Program Files", V::kSystemFolder, u""},
      {u"\\\\host\\ADMIN$\\Lexor", V::kSystemFolder, u""},
  };
  for (const auto& c : kCases) {
    // Seeded with a sentinel, so a refused location that writes anything at all into the output is
    // caught.
    std::u16string canonical = u"untouched";
    EXPECT_EQ(check_install_location(c.location, kPlaces, &canonical), c.verdict)
        << to_utf8(c.location);
    if (c.verdict == V::kAllowed) EXPECT_EQ(canonical, c.canonical) << to_utf8(c.location);
    else EXPECT_EQ(canonical, u"untouched") << to_utf8(c.location);
  }
}

// Empty, relative and device-prefixed protected entries are dropped without failing the check: an
// ordinary folder stays allowed and a drive root is still reported as a root.
TEST(InstallLocationGuard, UnusablePlacesAreIgnoredNotFatal) {
  const ProtectedPlaces places{u"", {u"", u"relative\\folder", u"\\\\?\\C:\\x"}};
  EXPECT_EQ(check_install_location(u"C:\\Apps\\Lexor", places), V::kAllowed);
  EXPECT_EQ(check_install_location(u"C:\\", places), V::kRoot);
}

// The pair U+00D7 and U+00F7 sits 0x20 apart, just like the letter pairs around it, but these are
// signs and not letters, so folding must leave them unequal.
TEST(FolderNameEqual, Table) {
  const struct {
    std::u16string_view a, b;
    bool equal;
  } kCases[] = {
      {u"Program Files", u"PROGRAM FILES", true},
      {u"\u00C4rger", u"\u00E4rger", true},   // Latin-1
      {u"\u0141odz", u"\u0142odz", true},     // Latin Extended-A
      {u"\u03A9", u"\u03C9", true},           // Greek
      {u"\u0416\u0401", u"\u0436\u0451", true},  // Cyrillic
      {u"\u00D7", u"\u00F7", false},          // not letters
      {u"a", u"b", false},
      {u"abc", u"ab", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(folder_name_equal(c.a, c.b), c.equal) << to_utf8(c.a);
}

// HostFiles maps Windows paths into the temporary root, so the real host filesystem can create
// links for the checks.
class DirectoryIsLink : public ::testing::Test {
 protected:
  testing::TempRoot temp;
  HostFiles files{temp.path()};
};

// A real directory symlink answers true, also when its name differs only in case. A plain folder,
// a missing path, the link's target and a drive root all answer false.
TEST_F(DirectoryIsLink, OnlyALinkAnswersTrue) {
  testing::make_directory(files, u"C:\\Real");
  testing::make_directory(files, u"C:\\Apps\\Plain");
  std::filesystem::create_directory_symlink(files.host_path(u"C:\\Real"),
                                            files.host_path(u"C:\\Apps\\Linked"));
  EXPECT_TRUE(directory_is_link(files, u"C:\\Apps\\Linked"));
  EXPECT_TRUE(directory_is_link(files, u"C:\\Apps\\LINKED"));  // Windows ignores case
  EXPECT_FALSE(directory_is_link(files, u"C:\\Apps\\Plain"));
  EXPECT_FALSE(directory_is_link(files, u"C:\\Apps\\Missing"));
  EXPECT_FALSE(directory_is_link(files, u"C:\\Real"));
  EXPECT_FALSE(directory_is_link(files, u"C:\\"));
}

}  // namespace
}  // namespace tv
