// The one rule for reading a file whole: short reads are taken up again, a
// file that ends before its size is an error, never a shorter image, a read's
// error is passed on, and the size limit holds before anything is allocated.
#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/win_types.h"
#include "tests/unit/temp_dir.h"

namespace tv {
namespace {

// A source that hands out its bytes in the given slices, then either ends or
// fails with error.
struct SlicedSource {
  std::string bytes;
  std::vector<uint32_t> slices;
  uint32_t error_after = 0;  // returned once the slices are used up; 0: end of file
  size_t at = 0, call = 0;

  uint32_t operator()(uint8_t* to, uint32_t count, uint32_t* got) {
    *got = 0;
    if (call == slices.size()) return error_after;
    const uint32_t n = std::min({slices[call++], count, static_cast<uint32_t>(bytes.size() - at)});
    std::memcpy(to, bytes.data() + at, n);
    at += n;
    *got = n;
    return 0;
  }
};

TEST(ReadExactly, ShortReadsAreTakenUpAgainAndAnEarlyEndIsAnError) {
  const struct {
    const char* name;
    std::vector<uint32_t> slices;
    uint32_t error_after;
    uint32_t expected;
  } kCases[] = {
      {"one read", {10}, 0, 0},
      {"short reads", {3, 1, 4, 2}, 0, 0},
      {"ends early", {3, 4}, 0, 99},
      {"fails part-way", {3}, win_error::kAccessDenied, win_error::kAccessDenied},
      {"fails at once", {}, win_error::kSharingViolation, win_error::kSharingViolation},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SlicedSource source{"0123456789", c.slices, c.error_after};
    std::string buffer(10, '.');
    EXPECT_EQ(read_exactly(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), 99, std::ref(source)),
              c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(buffer, "0123456789");
    }
  }
  // Nothing to read asks nothing.
  SlicedSource none{"", {}, win_error::kAccessDenied};
  EXPECT_EQ(read_exactly(nullptr, 0, 99, std::ref(none)), 0u);
  EXPECT_EQ(none.call, 0u);
}

TEST(ReadWholeFile, SizeLimitEmptyFileAndContent) {
  const std::string root = test::make_temp_dir("tv-whole-");
  HostFiles files(root);
  std::filesystem::create_directories(files.host_path(u"C:\\x"));
  const auto put = [&](std::u16string_view name, const std::string& bytes) {
    FileHandle file;
    ASSERT_EQ(files.create_always(name, share::kRead, &file), 0u);
    uint32_t done = 0;
    ASSERT_EQ(files.write(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done), 0u);
    files.close(file);
  };
  put(u"C:\\ten.bin", "0123456789");
  put(u"C:\\empty.bin", "");
  const struct {
    std::u16string_view path;
    uint32_t limit;
    uint32_t expected;
    std::string content;
  } kCases[] = {
      {u"C:\\ten.bin", 10, 0, "0123456789"},
      {u"C:\\ten.bin", 9, win_error::kFileTooLarge, ""},
      {u"C:\\empty.bin", 10, 0, ""},
  };
  for (const auto& c : kCases) {
    FileHandle file;
    ASSERT_EQ(files.open_for_read(c.path, &file), 0u);
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t size = 7;
    EXPECT_EQ(read_whole_file(files, file, c.limit, &buffer, &size), c.expected);
    files.close(file);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), size), c.content);
  }
  // A failing read is passed on, with no length.
  files.fault = [](FileOp op, std::u16string_view) -> uint32_t {
    return op == FileOp::kRead ? win_error::kAccessDenied : 0;
  };
  FileHandle file;
  ASSERT_EQ(files.open_for_read(u"C:\\ten.bin", &file), 0u);
  std::unique_ptr<uint8_t[]> buffer;
  uint32_t size = 7;
  EXPECT_EQ(read_whole_file(files, file, 10, &buffer, &size), win_error::kAccessDenied);
  EXPECT_EQ(size, 0u);
  files.close(file);
  EXPECT_EQ(files.open_handles(), 0u);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tv
