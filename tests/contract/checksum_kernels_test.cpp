// The archive's byte sum, every kernel against the byte loop. Runs natively
// (where the SSE2 kernel is called by name, since add_bytes picks AVX2 on a
// machine that has it) and inside contract_tests.exe under Wine, where the
// 32-bit SSE2 kernel is the one tvsetup.exe ships.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "payload/checksum.h"
#include "tests/unit/random_bytes.h"

namespace tv {
namespace {

using test::random_bytes;

bool has_kernel(const char* name) {
  for (const ChecksumKernel& kernel : checksum_kernels())
    if (std::strcmp(kernel.name, name) == 0) return true;
  return false;
}

TEST(ChecksumKernels, TheShippedKernelsAreBuilt) {
  // x86 builds (the 32-bit installer and the native tests) always carry the
  // SSE2 kernel, and the 32-bit installer sums with it.
#if defined(__i386__) || defined(__x86_64__)
  EXPECT_TRUE(has_kernel("sse2"));
#endif
#if defined(__i386__)
  EXPECT_STREQ(chosen_checksum_kernel(), "sse2");
#endif
  EXPECT_TRUE(has_kernel(chosen_checksum_kernel()));
}

TEST(ChecksumKernels, MatchTheByteLoopAtEveryLengthAndAlignment) {
  const auto bytes = random_bytes(600, 7);
  std::vector<ChecksumKernel> kernels = checksum_kernels();
  kernels.push_back({"add_bytes", add_bytes});
  for (const ChecksumKernel& kernel : kernels)
    for (size_t start = 0; start < 64; ++start)
      for (size_t len = 0; start + len <= bytes.size(); len += (len < 200 ? 1 : 37))
        ASSERT_EQ(kernel.add(11, bytes.data() + start, len),
                  add_bytes_scalar(11, bytes.data() + start, len))
            << kernel.name << " at " << start << "+" << len;
}

TEST(ChecksumKernels, HighBytesAddAsUnsignedAndTheSumWraps) {
  const std::vector<uint8_t> high(1000, 0xFF);
  const uint8_t e9 = 0xE9, x80 = 0x80;
  std::vector<ChecksumKernel> kernels = checksum_kernels();
  kernels.push_back({"add_bytes", add_bytes});
  for (const ChecksumKernel& kernel : kernels) {
    SCOPED_TRACE(kernel.name);
    EXPECT_EQ(kernel.add(0, high.data(), high.size()), 255000u);
    EXPECT_EQ(kernel.add(0xFFFFFF00u, high.data(), 2), 0xFFFFFF00u + 510u);  // wraps past 2^32
    EXPECT_EQ(kernel.add(0xFFFFFF00u, high.data(), high.size()), 0xFFFFFF00u + 255000u);
    EXPECT_EQ(kernel.add(0, &e9, 1), 233u);
    EXPECT_EQ(kernel.add(0, &x80, 1), 128u);
  }
}

}  // namespace
}  // namespace tv
