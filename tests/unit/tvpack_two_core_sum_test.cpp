// tvpack verify's sum on two cores against the byte-by-byte reference, on
// heap memory and on a file mapped without its pages, at the sizes where the
// split begins and at starts that are not aligned; and through verify itself.
// Also the two-core teardown of a large file's mapping.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "payload/checksum.h"
#include "tests/unit/archive_bytes.h"
#include "tests/unit/random_bytes.h"
#include "tests/unit/tvpack_test_tree.h"
#include "tools/tvpack/archive_file.h"
#include "tools/tvpack/report.h"
#include "tools/tvpack/two_core_sum.h"

namespace tv::tvpack {
namespace {

using test::random_bytes;

TEST(TwoCoreSum, EqualsTheByteLoopAtEverySplit) {
  const size_t min = kTwoCoreSumMinimum;
  const std::vector<uint8_t> bytes = random_bytes(2 * min + 200, 7);
  const size_t kSizes[] = {0, 1, 63, min - 1, min, min + 1, min + 63, 2 * min + 137};
  for (size_t start : {size_t{0}, size_t{1}, size_t{61}}) {
    for (size_t size : kSizes) {
      EXPECT_EQ(add_bytes_on_two_cores(bytes.data() + start, size),
                add_bytes_scalar(0, bytes.data() + start, size))
          << "start " << start << ", size " << size;
    }
  }
}

// With work beside it: the same sum at any share of the calling thread (an
// unusable share sums on one thread), and the work runs once, also below the
// two-core minimum.
TEST(TwoCoreSum, WorkBesideTheSumRunsOnceAndChangesNothing) {
  const size_t min = kTwoCoreSumMinimum;
  const std::vector<uint8_t> bytes = random_bytes(2 * min + 200, 13);
  const struct {
    size_t front, parts;
  } kShares[] = {{0, 5}, {1, 5}, {5, 5}, {1, 3}, {6, 5}, {0, 0}};
  for (size_t size : {size_t{100}, min + 1, 2 * min + 137}) {
    for (const auto& share : kShares) {
      int ran = 0;
      EXPECT_EQ(add_bytes_on_two_cores(bytes.data() + 3, size, share.front, share.parts, [&] { ++ran; }),
                add_bytes_scalar(0, bytes.data() + 3, size))
          << size << " " << share.front << "/" << share.parts;
      EXPECT_EQ(ran, 1) << size << " " << share.front << "/" << share.parts;
    }
  }
}

// A large file mapped without populating: each thread maps its half itself,
// from a start inside a page (the archive inside an installer starts anywhere).
TEST(TwoCoreSum, SumsAMappedFileWhosePagesAreNotYetMapped) {
  test::TempTree t;
  const std::vector<uint8_t> bytes = random_bytes(kTwoCoreSumMinimum * 2 + 4099, 11);
  t.file("big.bin", std::string(bytes.begin(), bytes.end()));
  ArchiveFile file;
  std::string error;
  ASSERT_TRUE(file.open(t.path("big.bin"), &error, /*populate=*/false)) << error;
  ASSERT_EQ(file.bytes().size(), bytes.size());
  for (size_t start : {size_t{0}, size_t{5}, size_t{4097}}) {
    EXPECT_EQ(add_bytes_on_two_cores(file.bytes().data() + start, bytes.size() - start),
              add_bytes_scalar(0, bytes.data() + start, bytes.size() - start))
        << start;
  }
}

// A large file's mapping is torn down in two halves; none of it may stay
// mapped, whatever the size's remainder against the page.
TEST(TwoCoreSum, ClosingALargeFileUnmapsAllOfIt) {
  const auto mapped = [](const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.ends_with(" " + path)) return true;
    return false;
  };
  test::TempTree t;
  for (size_t size : {size_t{16} << 20, (size_t{16} << 20) + 4097, size_t{20} << 20}) {
    const std::vector<uint8_t> bytes = random_bytes(size, 17);
    t.file("big.bin", std::string(bytes.begin(), bytes.end()));
    {
      ArchiveFile file;
      std::string error;
      ASSERT_TRUE(file.open(t.path("big.bin"), &error)) << error;
      ASSERT_TRUE(mapped(t.path("big.bin"))) << size;
      EXPECT_EQ(add_bytes_scalar(0, file.bytes().data(), size), add_bytes_scalar(0, bytes.data(), size));
    }
    EXPECT_FALSE(mapped(t.path("big.bin"))) << size;
  }
}

// verify reports the same sums, points and verdicts when the two cores sum:
// a byte changed in the back half is caught and the sum shown is the real one.
TEST(TwoCoreSum, VerifyOfALargeArchiveCatchesAChangeInEitherHalf) {
  std::vector<uint8_t> body = random_bytes(kTwoCoreSumMinimum * 2, 13);
  std::string good = test::archive(test::file_record("big", std::string(body.begin(), body.end())));
  for (size_t at : {size_t{0}, good.size() / 2 - 1, good.size() / 2, good.size() - 1}) {
    if (at < 5 + 12) continue;  // the record's own header is checked by the walk
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x21);
    for (const std::string* bytes : {&good, &bad}) {
      std::string error;
      VerifyReport report;
      std::FILE* out = std::tmpfile();
      ASSERT_NE(out, nullptr);
      const bool ok = verify_archive_file(test::view(*bytes), out, &error, &report);
      std::fclose(out);
      const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
      EXPECT_EQ(report.computed_sum, add_bytes_scalar(0, data + 5, bytes->size() - 5)) << at;
      EXPECT_EQ(report.progress_points, (bytes->size() - 1) / kVerifyProgressStep) << at;
      EXPECT_EQ(ok, bytes == &good) << at;
      EXPECT_EQ(error, bytes == &good ? "" : "checksum mismatch") << at;
    }
  }
}

}  // namespace
}  // namespace tv::tvpack
