// Block search over any image bytes, then the patch at the match and the
// application of any 161 bytes as a block: nothing may read or write outside.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "custom/block.h"
#include "platform/host/host_registry.h"

namespace {
const uint8_t kMarker[tv::kMarkerSize + 1] = "0123456789SERVERNAMEHEREXXXXXX";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  const auto marker = std::span<const uint8_t, tv::kMarkerSize>(kMarker, tv::kMarkerSize);
  if (auto found = tv::find_block(image, marker)) {
    if (*found + tv::kBlockSize >= image.size()) __builtin_trap();
    const size_t s = size % 79, d = (size / 79) % 79;
    tv::patch_block(image, *found, std::string(s, 'S'), std::string(d, 'D'), size % 3);
    if (tv::find_block(image, marker) == found) __builtin_trap();
  }
  if (size >= tv::kBlockSize) {
    tv::HostRegistry registry;
    tv::RegKey key = 0;
    if (registry.create_key(tv::kHklm, u"Software", 0xF003F, &key) == 0) {
      tv::apply_block(tv::Block(data, tv::kBlockSize), registry, key);
      registry.close_key(key);
    }
  }
  return 0;
}
