/*
 * Computes the archive's byte sum three ways: a scalar loop, an SSE2 kernel and an AVX2 kernel.
 * Each vector kernel sums whole blocks and hands its tail to the next narrower kernel (AVX2 to
 * SSE2, SSE2 to scalar). On x86-64, add_bytes asks the processor once and picks AVX2 or SSE2.
 * checksum_kernels lists every kernel that can run here, so tests can compare each one with the
 * scalar loop.
 */
#include "payload/checksum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tv {

uint32_t add_bytes_scalar(uint32_t sum, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return sum;
}

namespace {

#if defined(__SSE2__)
// _mm_sad_epu8 against zero sums 8 bytes into each 64-bit lane (at most
// 2040). Adding those lanes as 32-bit words wraps modulo 2^32, which is
// exactly the archive's arithmetic, so no chunk size limit is needed.
uint32_t add_bytes_sse2(uint32_t sum, const uint8_t* p, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
  // Four separate accumulators keep the additions of one 64-byte step independent of each other.
  // They are combined only after the loops.
  for (; n >= 64; p += 64, n -= 64) {
    a0 = _mm_add_epi32(a0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
    a1 = _mm_add_epi32(a1, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), zero));
    a2 = _mm_add_epi32(a2, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), zero));
    a3 = _mm_add_epi32(a3, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), zero));
  }
  for (; n >= 16; p += 16, n -= 16)
    a0 = _mm_add_epi32(a0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
  const __m128i all = _mm_add_epi32(_mm_add_epi32(a0, a1), _mm_add_epi32(a2, a3));
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(all));
  // After sad, each 64-bit lane holds its sum in its low 32-bit word, so words 0 and 2 carry the
  // totals and words 1 and 3 stay zero. unpackhi brings word 2 down so that it is added too.
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(all, all)));
  // Fewer than 16 bytes remain here.
  return add_bytes_scalar(sum, p, n);
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) uint32_t add_bytes_avx2(uint32_t sum, const uint8_t* p, size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i a0 = zero, a1 = zero;
  for (; n >= 64; p += 64, n -= 64) {
    a0 = _mm256_add_epi32(a0, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), zero));
    a1 = _mm256_add_epi32(a1, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), zero));
  }
  const __m256i all = _mm256_add_epi32(a0, a1);
  // Folds the upper 128 bits onto the lower ones, which leaves the same word 0 and word 2 layout
  // as the SSE2 path.
  const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(half));
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(half, half)));
  // Up to 63 bytes remain; SSE2 takes the 16-byte blocks of them and its scalar tail takes the
  // rest.
  return add_bytes_sse2(sum, p, n);
}

using Kernel = uint32_t (*)(uint32_t, const uint8_t*, size_t);
Kernel pick_kernel() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? add_bytes_avx2 : add_bytes_sse2;
}
#endif

}  // namespace

uint32_t add_bytes(uint32_t sum, const uint8_t* data, size_t size) {
#if defined(__x86_64__)
  // A function-local static, so the CPU check runs once, on the first call, with thread-safe
  // initialization.
  static const Kernel kernel = pick_kernel();
  return kernel(sum, data, size);
#elif defined(__SSE2__)
  return add_bytes_sse2(sum, data, size);
#else
  return add_bytes_scalar(sum, data, size);
#endif
}

std::vector<ChecksumKernel> checksum_kernels() {
  std::vector<ChecksumKernel> kernels{{"scalar", add_bytes_scalar}};
#if defined(__SSE2__)
  kernels.push_back({"sse2", add_bytes_sse2});
#endif
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", add_bytes_avx2});
#endif
  return kernels;
}

const char* chosen_checksum_kernel() {
#if defined(__x86_64__)
  // Makes the same check that add_bytes caches, so the name reported is the kernel actually used.
  return pick_kernel() == add_bytes_avx2 ? "avx2" : "sse2";
#elif defined(__SSE2__)
  return "sse2";
#else
  return "scalar";
#endif
}

}  // namespace tv
