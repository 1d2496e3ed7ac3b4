// What the logic relies on from files and directories, checked against every
// implementation: natively files under a root, under Wine the Windows calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/win_types.h"
#include "tests/contract/contract_platform.h"

namespace tv {
namespace {

// Each test gets a fresh scratch directory from SetUp, so names such as "d" or "f" never meet a
// leftover from another test.
class FilesContract : public ::testing::Test {
 protected:
  void SetUp() override { scratch_ = contract::make_files_scratch(); }
  Files& f() { return scratch_->files(); }
  std::u16string at(std::u16string_view name) { return scratch_->directory() + u"\\" + std::u16string(name); }

  // On failure the ASSERT inside this void helper ends only the helper, not the calling test.
  void write_file(std::u16string_view name, std::string_view bytes) {
    FileHandle h;
    ASSERT_EQ(f().create_always(at(name), share::kRead, &h), 0u);
    uint32_t done = 0;
    EXPECT_EQ(f().write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &done), 0u);
    EXPECT_EQ(done, bytes.size());
    f().close(h);
  }
  std::string read_file(std::u16string_view name) {
    FileHandle h;
    EXPECT_EQ(f().open_for_read(at(name), &h), 0u);
    // One read of at most 64 bytes: every content these tests write is shorter, and resize keeps
    // just the bytes read.
    std::string out(64, '\0');
    uint32_t done = 0;
    EXPECT_EQ(f().read(h, out.data(), 64, &done), 0u);
    f().close(h);
    out.resize(done);
    return out;
  }

  std::unique_ptr<contract::FilesScratch> scratch_;
};

TEST_F(FilesContract, CreateDirectoryResults) {
  // The steps run in order and depend on each other: the second "d" fails because the first made
  // it, and "d\e" succeeds only because "d" now exists.
  const struct {
    std::u16string_view name;
    uint32_t result;
  } kSteps[] = {
      {u"d", 0},
      {u"d", win_error::kAlreadyExists},
      {u"missing\\d", win_error::kPathNotFound},
      {u"d\\e", 0},
  };
  for (const auto& s : kSteps)
    EXPECT_EQ(f().create_directory(at(s.name)), s.result) << std::string(s.name.begin(), s.name.end());
  write_file(u"file", "x");
  // A file at the name, not only a directory, gives kAlreadyExists.
  EXPECT_EQ(f().create_directory(at(u"file")), win_error::kAlreadyExists);
}

TEST_F(FilesContract, ListingIncludesDotAndDotDot) {
  ASSERT_EQ(f().create_directory(at(u"sub")), 0u);
  write_file(u"file.txt", "abc");
  std::vector<DirEntry> entries;
  ASSERT_EQ(f().list_directory(scratch_->directory(), &entries), 0u);
  std::vector<std::pair<std::u16string, bool>> seen;
  for (const auto& e : entries) seen.emplace_back(e.name, (e.attributes & attr::kDirectory) != 0);
  // Sorted because the contract fixes no listing order.
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::u16string, bool>> expected = {
      {u".", true}, {u"..", true}, {u"file.txt", false}, {u"sub", true}};
  EXPECT_EQ(seen, expected);
  // The failing call must also empty entries, which still held the four names from the listing
  // above.
  EXPECT_NE(f().list_directory(at(u"absent"), &entries), 0u);
  EXPECT_TRUE(entries.empty());
}

TEST_F(FilesContract, CreateAlwaysTruncates) {
  write_file(u"f", "a longer first content");
  // Rewriting with shorter content shows that create_always cuts the file: its size is 5, not 22.
  write_file(u"f", "short");
  EXPECT_EQ(read_file(u"f"), "short");
  FileHandle h;
  ASSERT_EQ(f().open_for_read(at(u"f"), &h), 0u);
  uint64_t size = 0;
  EXPECT_EQ(f().file_size(h, &size), 0u);
  EXPECT_EQ(size, 5u);
  f().close(h);
}

TEST_F(FilesContract, ReadsStopShortAtTheEnd) {
  write_file(u"f", "0123456789");
  FileHandle h;
  ASSERT_EQ(f().open_for_read(at(u"f"), &h), 0u);
  char buffer[16];
  const struct {
    uint32_t count, done;
  } kReads[] = {{4, 4}, {16, 6}, {16, 0}};
  for (const auto& r : kReads) {
    // Seeded with 99, so a read that leaves done unwritten fails the check.
    uint32_t done = 99;
    EXPECT_EQ(f().read(h, buffer, r.count, &done), 0u);
    EXPECT_EQ(done, r.done);
  }
  f().close(h);
}

TEST_F(FilesContract, OpeningWhatIsNotThere) {
  FileHandle h;
  EXPECT_EQ(f().open_for_read(at(u"absent"), &h), win_error::kFileNotFound);
  EXPECT_FALSE(h.valid());
  // A missing parent directory answers kPathNotFound, where a missing last name answers
  // kFileNotFound.
  EXPECT_EQ(f().open_for_read(at(u"absent\\f"), &h), win_error::kPathNotFound);
  EXPECT_EQ(f().create_always(at(u"absent\\f"), share::kRead, &h), win_error::kPathNotFound);
}

TEST_F(FilesContract, DeletingFilesAndDirectories) {
  ASSERT_EQ(f().create_directory(at(u"d")), 0u);
  write_file(u"d\\f", "x");
  EXPECT_NE(f().remove_directory(at(u"d")), 0u);  // not empty
  std::vector<DirEntry> entries;
  ASSERT_EQ(f().list_directory(at(u"d"), &entries), 0u);
  // Three entries: ".", ".." and f.
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(f().delete_file(at(u"d\\f")), 0u);
  EXPECT_EQ(f().delete_file(at(u"d\\f")), win_error::kFileNotFound);
  EXPECT_EQ(f().remove_directory(at(u"d")), 0u);
  // Listing a removed directory answers kPathNotFound, not kFileNotFound.
  EXPECT_EQ(f().list_directory(at(u"d"), &entries), win_error::kPathNotFound);
  EXPECT_EQ(f().create_directory(at(u"d")), 0u);  // gone, so it can be made again
}

}  // namespace
}  // namespace tv
