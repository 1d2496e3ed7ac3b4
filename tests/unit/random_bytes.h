// Repeatable random bytes for the checksum tests: the same seed gives the same
// bytes on every machine and under Wine (mt19937 is fully specified).
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tv::test {

inline std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

}  // namespace tv::test
