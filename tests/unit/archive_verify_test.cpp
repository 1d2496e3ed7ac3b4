#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "payload/archive.h"
#include "payload/checksum.h"
#include "tests/unit/archive_bytes.h"
#include "tests/unit/random_bytes.h"

namespace tv {
namespace {

using test::archive;
using test::view;

using test::random_bytes;

// Sets the stored sum to the byte-by-byte sum of everything after the header.
void seal(std::vector<uint8_t>& a) {
  const uint32_t sum = add_bytes_scalar(0, a.data() + 5, a.size() - 5);
  for (int i = 0; i < 4; ++i) a[1 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

// The checksum kernels themselves: tests/contract/checksum_kernels_test.cpp.

TEST(Verify, HeaderOnlyArchiveWithZeroSumVerifies) {
  const std::string a = archive("");
  ASSERT_EQ(a.size(), 5u);
  int32_t progress = -1;
  int calls = 0;
  EXPECT_TRUE(verify_archive(view(a), [&](uint32_t) { ++calls; }, &progress));
  EXPECT_EQ(progress, 5);
  EXPECT_EQ(calls, 0);
}

TEST(Verify, ShortArchivesAreCorrupt) {
  for (size_t size = 0; size < 5; ++size) {
    const std::string a(size, '\0');
    EXPECT_FALSE(verify_archive(view(a), nullptr)) << size;
  }
  EXPECT_FALSE(verify_archive(ArchiveView{nullptr, 0}, nullptr));
}

// Offsets are reported as 32-bit values: a larger view is refused before any
// byte is read (the pointer here has only 5 readable bytes behind it).
TEST(Verify, ViewsPast4GiBAreCorrupt) {
  if constexpr (sizeof(size_t) > 4) {
    const std::string a = archive("");
    int calls = 0;
    EXPECT_FALSE(verify_archive(ArchiveView{view(a).data, size_t{1} << 32}, [&](uint32_t) { ++calls; }));
    EXPECT_EQ(calls, 0);
  }
}

TEST(Verify, HeaderBytesNeverEnterTheSum) {
  std::string a = archive(test::file_record("a.txt", "hello\xE9\xFF"));
  ASSERT_TRUE(verify_archive(view(a), nullptr));
  a[0] = '\x7F';  // the format byte is not read
  EXPECT_TRUE(verify_archive(view(a), nullptr));
  for (size_t i = 1; i < 5; ++i) {
    std::string b = a;
    b[i] = static_cast<char>(b[i] ^ 0x01);
    EXPECT_FALSE(verify_archive(view(b), nullptr)) << i;
  }
}

TEST(Verify, AnyFlippedBodyByteIsCaught) {
  auto a = random_bytes(3000, 3);
  seal(a);
  for (size_t i = 5; i < a.size(); i += 97) {
    auto b = a;
    b[i] ^= 0x40;
    EXPECT_FALSE(verify_archive(ArchiveView{b.data(), b.size()}, nullptr)) << i;
  }
  EXPECT_TRUE(verify_archive(ArchiveView{a.data(), a.size()}, nullptr));
}

// The progress points are the multiples of the step strictly inside the
// archive; at each, the progress already holds that offset.
TEST(Verify, ProgressPointsTable) {
  const size_t step = kVerifyProgressStep;
  const struct {
    size_t size;
    std::vector<size_t> points;
  } kCases[] = {
      {step, {}},
      {step + 1, {step}},
      {2 * step, {step}},
      {2 * step + 1, {step, 2 * step}},
      {3 * step + 17, {step, 2 * step, 3 * step}},
  };
  for (const auto& c : kCases) {
    auto a = random_bytes(c.size, static_cast<uint32_t>(c.size));
    seal(a);
    int32_t progress = 0;
    std::vector<size_t> seen;
    EXPECT_TRUE(verify_archive(ArchiveView{a.data(), a.size()}, [&](uint32_t offset) {
      EXPECT_EQ(progress, static_cast<int32_t>(offset));
      seen.push_back(offset);
    }, &progress));
    EXPECT_EQ(seen, c.points) << c.size;
    EXPECT_EQ(progress, static_cast<int32_t>(c.size));
    // The count a caller summing another way reports.
    EXPECT_EQ(verify_progress_points(c.size), c.points.size()) << c.size;
  }
}

// Sizes that verify_archive refuses have no progress points.
TEST(Verify, RefusedSizesHaveNoProgressPoints) {
  for (size_t size = 0; size <= kArchiveHeaderSize; ++size) EXPECT_EQ(verify_progress_points(size), 0u) << size;
  if constexpr (sizeof(size_t) > 4) {
    EXPECT_EQ(verify_progress_points(size_t{0xFFFFFFFF}), (size_t{0xFFFFFFFF} - 1) / kVerifyProgressStep);
    EXPECT_EQ(verify_progress_points(size_t{1} << 32), 0u);
  }
}

// The chunked pass must add the bytes on each side of a progress point: a
// change right before or right at a point changes the verdict.
TEST(Verify, BytesAroundProgressPointsAreSummed) {
  auto a = random_bytes(2 * kVerifyProgressStep + 10, 5);
  seal(a);
  const size_t step = kVerifyProgressStep;
  for (size_t at : {step - 1, step, 2 * step,
                    a.size() - 1}) {
    auto b = a;
    b[at] ^= 0x10;
    EXPECT_FALSE(verify_archive(ArchiveView{b.data(), b.size()}, nullptr)) << at;
  }
}

}  // namespace
}  // namespace tv
