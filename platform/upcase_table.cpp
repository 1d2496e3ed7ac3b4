#include "platform/upcase_table.h"

#include <array>

namespace tv {

namespace {

constexpr UpcaseRange kRanges[] = {
#include "platform/upcase_ranges.inc"
};

// The ranges spread into one entry per code unit, built once: a name
// comparison then costs one load per unit.
std::array<char16_t, 0x10000> spread() {
  std::array<char16_t, 0x10000> upper{};
  for (size_t c = 0; c < upper.size(); ++c) upper[c] = static_cast<char16_t>(c);
  for (const UpcaseRange& r : kRanges)
    for (uint32_t c = r.first; c <= r.last; c += r.step)
      upper[c] = static_cast<char16_t>(static_cast<int32_t>(c) + r.delta);
  return upper;
}

}  // namespace

std::span<const UpcaseRange> upcase_ranges() { return kRanges; }

char16_t windows_upper(char16_t c) {
  static const std::array<char16_t, 0x10000> kUpper = spread();
  return kUpper[c];
}

}  // namespace tv
