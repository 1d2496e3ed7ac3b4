// What the location rule relies on from Places, checked against every
// implementation: natively the imitation over files under a root, under Wine
// GetFinalPathNameByHandleW and CompareStringOrdinal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "platform/win_types.h"
#include "tests/contract/contract_platform.h"

namespace tv {
namespace {

class PlacesContract : public ::testing::Test {
 protected:
  void SetUp() override { scratch_ = contract::make_files_scratch(); }
  Places& p() { return scratch_->places(); }
  std::u16string at(std::u16string_view name) {
    return scratch_->directory() + u"\\" + std::u16string(name);
  }
  void make(std::u16string_view name) { ASSERT_EQ(scratch_->files().create_directory(at(name)), 0u); }
  // Equal as the system compares paths; the scratch directory's own letter
  // case is the file system's.
  void expect_path(const std::u16string& actual, const std::u16string& expected) {
    EXPECT_TRUE(p().same_name(actual, expected)) << to_utf8(actual) << " != " << to_utf8(expected);
  }

  std::unique_ptr<contract::FilesScratch> scratch_;
};

TEST_F(PlacesContract, SameNameIsOrdinalIgnoringCase) {
  const struct {
    std::u16string_view a, b;
    bool equal;
  } kCases[] = {
      {u"Program Files", u"PROGRAM FILES", true},
      {u"program files", u"Program Files", true},
      {u"Lexor~2", u"LEXOR~2", true},
      {u"\u00C4rger", u"\u00E4rger", true},      // Latin-1
      {u"\u00DE", u"\u00FE", true},
      {u"\u0141odz", u"\u0142odz", true},        // Latin Extended-A
      {u"\u0150", u"\u0151", true},
      {u"\u03A9", u"\u03C9", true},              // Greek
      {u"\u0416\u0401", u"\u0436\u0451", true},  // Cyrillic
      {u"\u00D7", u"\u00F7", false},             // not letters
      {u"\u00DF", u"SS", false},                 // no expansion
      {u"a", u"b", false},
      {u"abc", u"ab", false},
      {u"", u"", true},
      {u"a\\b", u"A\\B", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(p().same_name(c.a, c.b), c.equal) << to_utf8(c.a) << " / " << to_utf8(c.b);
    EXPECT_EQ(p().same_name(c.b, c.a), c.equal) << to_utf8(c.b) << " / " << to_utf8(c.a);
  }
}

TEST_F(PlacesContract, ResolvesExistingFoldersAndFiles) {
  make(u"sub");
  FileHandle file;
  ASSERT_EQ(scratch_->files().create_always(at(u"sub\\file.txt"), share::kRead, &file), 0u);
  scratch_->files().close(file);
  for (bool follow : {false, true}) {
    ResolvedPath out;
    ASSERT_EQ(p().resolve(at(u"sub"), follow, &out), 0u);
    expect_path(out.path, at(u"sub"));
    EXPECT_FALSE(out.is_link);
    ASSERT_EQ(p().resolve(at(u"sub\\file.txt"), follow, &out), 0u);
    expect_path(out.path, at(u"sub\\file.txt"));
    ASSERT_EQ(p().resolve(at(u"sub/"), follow, &out), 0u);
    expect_path(out.path, at(u"sub"));
  }
  ResolvedPath root;
  ASSERT_EQ(p().resolve(scratch_->directory().substr(0, 3), false, &root), 0u);
  EXPECT_EQ(root.path.size(), 3u);
  EXPECT_EQ(root.path.substr(1), u":\\");
}

TEST_F(PlacesContract, MissingPlacesAnswerTheirError) {
  ResolvedPath out;
  out.path = u"stale";
  EXPECT_EQ(p().resolve(at(u"absent"), false, &out), win_error::kFileNotFound);
  EXPECT_TRUE(out.path.empty());
  EXPECT_EQ(p().resolve(at(u"absent\\deeper"), false, &out), win_error::kPathNotFound);
  EXPECT_EQ(p().resolve(at(u"absent\\deeper"), true, &out), win_error::kPathNotFound);
}

// A link in a parent is followed; the last name is followed only when asked.
// The folder holding target\inner and link (a directory link to target) is
// made here where a program can make such a link, else beforehand by whoever
// runs the tests and named by TV_CONTRACT_LINKS: under Wine a Windows program
// cannot make the Unix link that Wine reads as one, so run_all.sh makes it.
TEST_F(PlacesContract, LinksInParentsAreFollowed) {
  std::u16string folder = scratch_->directory();
  make(u"target");
  make(u"target\\inner");
  if (!scratch_->link_directory(at(u"target"), at(u"link"))) {
    const char* given = std::getenv("TV_CONTRACT_LINKS");
    ASSERT_TRUE(given != nullptr && *given != '\0')
        << "this system makes no directory links from a program: set TV_CONTRACT_LINKS to a "
           "folder holding target\\inner and link, a directory link to target";
    folder = from_utf8(given);
  }
  const auto in = [&](std::u16string_view name) { return folder + u"\\" + std::u16string(name); };
  ResolvedPath out;
  ASSERT_EQ(p().resolve(in(u"link"), false, &out), 0u);
  EXPECT_TRUE(out.is_link);
  ASSERT_EQ(p().resolve(in(u"link"), true, &out), 0u);
  expect_path(out.path, in(u"target"));
  EXPECT_FALSE(out.is_link);
  ASSERT_EQ(p().resolve(in(u"link\\inner"), false, &out), 0u);
  expect_path(out.path, in(u"target\\inner"));
  EXPECT_FALSE(out.is_link);
}

TEST_F(PlacesContract, ProtectedPlacesAreAbsolute) {
  const ProtectedPlaces places = p().protected_places();
  ASSERT_GE(places.windows_directory.size(), 3u);
  EXPECT_EQ(places.windows_directory.substr(1, 2), u":\\");
  EXPECT_FALSE(places.folders.empty());
  for (const std::u16string& folder : places.folders)
    EXPECT_TRUE(folder.size() >= 3 && folder[1] == u':' && folder[2] == u'\\') << to_utf8(folder);
  // Whoever runs the tests has a profile, and so has Public.
  EXPECT_FALSE(places.profiles.empty());
  for (const std::u16string& profile : places.profiles)
    EXPECT_TRUE(profile.size() >= 3 && profile[1] == u':' && profile[2] == u'\\') << to_utf8(profile);
}

}  // namespace
}  // namespace tv
