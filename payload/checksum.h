// The archive's byte sum: every byte taken as 0 to 255, added modulo 2^32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

// Adds the bytes [data, data + size) to sum, wrapping at 2^32. Vectorized;
// gives exactly the result of a byte-by-byte loop.
uint32_t add_bytes(uint32_t sum, const uint8_t* data, size_t size);

// The same sum, one byte at a time: the reference the vectorized kernel is
// tested against.
uint32_t add_bytes_scalar(uint32_t sum, const uint8_t* data, size_t size);

// One way of computing add_bytes, named for test output.
struct ChecksumKernel {
  const char* name;  // "scalar", "sse2", "avx2"
  uint32_t (*add)(uint32_t sum, const uint8_t* data, size_t size);
};

// Every kernel this build and this processor can run, so that tests run each
// one (the SSE2 kernel that 32-bit Windows uses included) and not only the
// one add_bytes picks here.
std::vector<ChecksumKernel> checksum_kernels();

// The name of the kernel add_bytes uses on this build and processor.
const char* chosen_checksum_kernel();

}  // namespace tv
