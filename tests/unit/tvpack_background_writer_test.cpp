// The background writer of tvpack pack: the bytes land in order while the
// caller refills the other buffer, and a failed write is reported, not lost.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/unit/tvpack_test_tree.h"
#include "tools/tvpack/background_writer.h"

namespace tv::tvpack {
namespace {

// Two buffers used in turn, as pack uses them: each is refilled only after
// the next submit() has returned, and the file holds every chunk in order.
TEST(BackgroundWriter, WritesChunksInOrderFromTwoBuffers) {
  test::TempTree t;
  const std::string path = t.path("out.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    BackgroundWriter writer(fd);
    std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(70001), std::vector<uint8_t>(70001)};
    for (int chunk = 0; chunk < 40; ++chunk) {
      std::vector<uint8_t>& b = buffers[chunk % 2];
      const size_t size = 1 + static_cast<size_t>(chunk) * 1750;
      for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(chunk * 31 + i);
      expected.append(reinterpret_cast<const char*>(b.data()), size);
      ASSERT_TRUE(writer.submit(b.data(), size)) << chunk;
    }
    EXPECT_TRUE(writer.wait());
    EXPECT_EQ(writer.errno_value(), 0);
  }
  ::close(fd);
  EXPECT_EQ(test::read_file(path), expected);
}

// A descriptor that cannot be written: the failure shows at wait() and at
// every later submit(), with its errno.
TEST(BackgroundWriter, ReportsAFailedWrite) {
  test::TempTree t;
  t.file("in.bin", "x");
  const int fd = ::open(t.path("in.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    BackgroundWriter writer(fd);
    const uint8_t bytes[3] = {1, 2, 3};
    writer.submit(bytes, sizeof bytes);  // may return before the write fails
    EXPECT_FALSE(writer.wait());
    EXPECT_EQ(writer.errno_value(), EBADF);
    EXPECT_FALSE(writer.submit(bytes, sizeof bytes));
  }
  ::close(fd);
  EXPECT_EQ(test::read_file(t.path("in.bin")), "x");
}

}  // namespace
}  // namespace tv::tvpack
