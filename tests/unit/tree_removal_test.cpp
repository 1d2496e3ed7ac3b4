#include "platform/win_types.h"
#include "uninstall/tree_removal.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/unit/uninstall_test_tree.h"

namespace tv {
namespace {

using testing::exists;
using testing::make_directory;
using testing::snapshot;
using testing::write_file;
namespace fs = std::filesystem;

class TreeRemoval : public ::testing::Test {
 protected:
  testing::TempRoot temp;
  HostFiles files{temp.path()};
};

TEST_F(TreeRemoval, RemovesFilesAndEmptyDirectoriesButKeepsDotDirectories) {
  write_file(files, u"C:\\T\\tvmgr.exe", "client");
  write_file(files, u"C:\\T\\.profile", "dot file at the top");
  write_file(files, u"C:\\T\\doc\\index.html", "doc");
  write_file(files, u"C:\\T\\doc\\.profile", "dot file deeper");
  write_file(files, u"C:\\T\\doc\\img\\a.png", "png");
  write_file(files, u"C:\\T\\.cache\\state", "kept");
  write_file(files, u"C:\\T\\.cache\\inner\\more", "kept too");
  write_file(files, u"C:\\T\\logs\\.old\\x.log", "kept with its parent");
  make_directory(files, u"C:\\T\\empty\\deeper");
  // What stays is chosen from the listing taken before the removal: the dot
  // directories with what they hold, and the folders on the way to them.
  const std::set<std::string> stays = {"C", "C/T", "C/T/.cache", "C/T/.cache/inner",
                                       "C/T/.cache/inner/more", "C/T/.cache/state", "C/T/logs",
                                       "C/T/logs/.old", "C/T/logs/.old/x.log"};
  std::map<std::string, std::string> expected = snapshot(temp.path());
  std::erase_if(expected, [&](const auto& entry) { return !stays.contains(entry.first); });
  ASSERT_EQ(expected.size(), stays.size());

  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);

  EXPECT_EQ(snapshot(temp.path()), expected);
  EXPECT_EQ(files.open_handles(), 0u);
}

TEST_F(TreeRemoval, RemovesTheDirectoryItselfWhenNothingStays) {
  write_file(files, u"C:\\T\\a", "1");
  write_file(files, u"C:\\T\\b\\c\\d", "2");
  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);
  EXPECT_FALSE(exists(files, u"C:\\T"));
  EXPECT_TRUE(exists(files, u"C:"));
}

TEST_F(TreeRemoval, AnUnlistableDirectoryIsAFailureThatTouchesNothing) {
  write_file(files, u"C:\\Other\\keep", "x");
  const auto before = snapshot(temp.path());
  EXPECT_EQ(remove_tree(files, u"C:\\Missing"), win_error::kPathNotFound);
  EXPECT_NE(remove_tree(files, u"C:\\Other\\keep"), 0u);  // a file, not a directory
  EXPECT_EQ(snapshot(temp.path()), before);
}

TEST_F(TreeRemoval, AFileInUseStaysWithTheDirectoriesThatHoldIt) {
  write_file(files, u"C:\\T\\tvsetup.exe", "running");
  write_file(files, u"C:\\T\\bin\\lib\\held.dll", "held");
  write_file(files, u"C:\\T\\bin\\lib\\free.dll", "free");
  write_file(files, u"C:\\T\\doc\\a.txt", "a");
  files.hold_open(u"C:\\T\\bin\\lib\\held.dll");
  files.hold_open(u"C:\\T\\tvsetup.exe");

  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);
  EXPECT_TRUE(exists(files, u"C:\\T\\bin\\lib\\held.dll"));
  EXPECT_TRUE(exists(files, u"C:\\T\\tvsetup.exe"));
  EXPECT_FALSE(exists(files, u"C:\\T\\bin\\lib\\free.dll"));
  EXPECT_FALSE(exists(files, u"C:\\T\\doc"));
}

// Links inside the tree are removed themselves; nothing they point at changes,
// whether the target is a directory, a file, missing, or the tree's own parent.
TEST_F(TreeRemoval, LinksAreRemovedAndNeverFollowed) {
  write_file(files, u"C:\\Precious\\a.doc", "precious a");
  write_file(files, u"C:\\Precious\\sub\\b.doc", "precious b");
  write_file(files, u"C:\\Precious\\.cache\\c", "precious c");
  write_file(files, u"C:\\T\\tvmgr.exe", "client");
  make_directory(files, u"C:\\T\\deep");
  const fs::path tree = files.host_path(u"C:\\T");
  fs::create_directory_symlink(files.host_path(u"C:\\Precious"), tree / "to-dir");
  fs::create_directory_symlink(files.host_path(u"C:\\Precious"), tree / "deep" / "again");
  fs::create_symlink(files.host_path(u"C:\\Precious\\a.doc"), tree / "to-file");
  fs::create_symlink(files.host_path(u"C:\\Nowhere"), tree / "dangling");
  fs::create_directory_symlink(files.host_path(u"C:"), tree / "loop");
  auto outside = snapshot(temp.path());
  std::erase_if(outside, [](const auto& e) { return e.first.starts_with("C/T"); });

  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);

  EXPECT_EQ(snapshot(temp.path()), outside);
}

TEST_F(TreeRemoval, ADotNamedLinkStaysLikeADotDirectory) {
  write_file(files, u"C:\\Precious\\a.doc", "precious");
  write_file(files, u"C:\\T\\file", "x");
  fs::create_directory_symlink(files.host_path(u"C:\\Precious"),
                               fs::path(files.host_path(u"C:\\T")) / ".link");
  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);
  EXPECT_TRUE(exists(files, u"C:\\T\\.link"));
  EXPECT_TRUE(exists(files, u"C:\\Precious\\a.doc"));
  EXPECT_FALSE(exists(files, u"C:\\T\\file"));
}

// A name that Windows never lists but a Linux directory can hold: composed
// into "C:\T\..\outside.txt" it would name a file outside the tree.
TEST_F(TreeRemoval, ANameThatWouldClimbOutOfTheTreeIsPassedOver) {
  write_file(files, u"C:\\outside.txt", "precious");
  write_file(files, u"C:\\T\\sub\\inside", "x");
  std::ofstream(fs::path(files.host_path(u"C:\\T")) / "..\\outside.txt") << "bait";
  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);
  EXPECT_TRUE(exists(files, u"C:\\outside.txt"));
  EXPECT_FALSE(exists(files, u"C:\\T\\sub"));
}

TEST(TreeDirectoryFits, PatternBufferBound) {
  EXPECT_TRUE(tree_directory_fits(std::u16string(1023, u'a')));
  EXPECT_FALSE(tree_directory_fits(std::u16string(1024, u'a')));
}

// A deep tree: composed paths that reach the 1026-unit buffer are passed over
// whole, never cut short into another path. Every path handed to the file
// layer must fit and must be one that really exists in the tree.
TEST_F(TreeRemoval, PathsBeyondTheBufferArePassedOverNeverTruncated) {
  std::u16string base = u"C:\\T";
  while (base.size() < 800) base += u"\\" + std::u16string(199, u'd');
  base += u"\\" + std::u16string(1000 - base.size() - 1, u'e');
  ASSERT_EQ(base.size(), 1000u);
  const struct {
    std::u16string_view what;
    size_t total;  // length of "<base>\<name>"
    bool is_directory;
    bool removed;
  } kCases[] = {
      {u"f", 1025, false, true},   // "%s\%s" and its terminator fill the buffer
      {u"g", 1026, false, false},  // one unit too many
      {u"h", 1023, true, true},    // "%s\%s\*" and its terminator fill it
      {u"i", 1024, true, false},
  };
  for (const auto& c : kCases) {
    const std::u16string path =
        base + u"\\" + std::u16string(c.what) + std::u16string(c.total - base.size() - 2, u'x');
    ASSERT_EQ(path.size(), c.total);
    if (c.is_directory) make_directory(files, path);
    else write_file(files, path, "x");
  }
  std::set<std::u16string> seen;
  files.fault = [&](FileOp, std::u16string_view path) {
    seen.emplace(path);
    return 0u;
  };

  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);

  for (const auto& c : kCases) {
    const std::u16string path =
        base + u"\\" + std::u16string(c.what) + std::u16string(c.total - base.size() - 2, u'x');
    EXPECT_EQ(exists(files, path), !c.removed) << c.total;
  }
  for (const std::u16string& path : seen) {
    EXPECT_LE(path.size() + 1, kTreePathUnits);
    EXPECT_TRUE(path.starts_with(u"C:\\T"));
  }
  EXPECT_TRUE(exists(files, base));  // holds what stayed
}

// The path bound is also the depth bound: the deepest chain that fits (one-letter
// names, about 510 levels) goes whole, with no limit or recursion trouble.
TEST_F(TreeRemoval, TheDeepestTreeThatFitsGoesWhole) {
  std::u16string deepest = u"C:\\T";
  while (deepest.size() + 2 <= 1023) deepest += u"\\a";
  make_directory(files, deepest);
  write_file(files, deepest + u"\\f", "x");
  EXPECT_EQ(remove_tree(files, u"C:\\T"), 0u);
  EXPECT_FALSE(exists(files, u"C:\\T"));
}

}  // namespace
}  // namespace tv
