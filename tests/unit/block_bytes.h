// The customization block as the native tests write it out from its layout
// (the marker, thirteen times "0123456789", a NUL), apart from the code under
// test, and the marker as a span for the block search.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "custom/block.h"

namespace tv::test {

inline constexpr char kBlockMarker[] = "0123456789SERVERNAMEHEREXXXXXX";

inline std::span<const uint8_t, kMarkerSize> block_marker() {
  return std::span<const uint8_t, kMarkerSize>(reinterpret_cast<const uint8_t*>(kBlockMarker),
                                               kMarkerSize);
}

// The 161 bytes of a block that has not been customized, as text.
inline std::string fresh_block_text() {
  std::string block = kBlockMarker;
  for (int i = 0; i < 13; ++i) block += "0123456789";
  block += '\0';
  return block;
}

inline std::array<uint8_t, kBlockSize> fresh_block() {
  const std::string text = fresh_block_text();
  std::array<uint8_t, kBlockSize> block{};
  std::copy(text.begin(), text.end(), block.begin());
  return block;
}

}  // namespace tv::test
