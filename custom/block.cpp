/*
 * Finds, rewrites and applies the 161-byte customization block. find_block locates the marker in
 * an image, and patch_block overwrites the block found there with a mode byte, the server, a NUL,
 * the documentation path and a NUL. apply_block later reads that same layout back through
 * block_string, widens each string, and writes or deletes ServerLock, ServerDefault and DocPath in
 * the version key. A block whose mode byte is still 0x30 counts as not customized, and 0x30 is the
 * marker's leading '0'.
 */
#include "custom/block.h"

#include <algorithm>
#include <cstring>

#include "platform/registry_access.h"
#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {

namespace {

// The bytes from index up to the first NUL, never past the block's end.
std::string_view block_string(Block block, size_t index) {
  // An index at or past the end gives an empty view. A string with no NUL before the end is cut at
  // the block's end, so a read never runs past the 161 bytes.
  if (index >= block.size()) return {};
  const auto* start = reinterpret_cast<const char*>(block.data()) + index;
  const size_t limit = block.size() - index;
  const void* nul = std::memchr(start, 0, limit);
  return std::string_view(start, nul ? static_cast<const char*>(nul) - start : limit);
}

bool usable(const std::u16string& text) { return !text.empty() && text[0] != u' '; }

}  // namespace

bool is_customized(Block block) { return block[0] != kModeNotCustomized; }

std::optional<size_t> find_block(std::span<const uint8_t> image,
                                 std::span<const uint8_t, kMarkerSize> marker) {
  if (image.size() <= kBlockSize) return std::nullopt;
  // Only positions below N - 161 are tried; for a 200-byte image that is p = 0 to 38.
  const size_t end = image.size() - kBlockSize;  // positions p < N - 161
  const uint8_t* data = image.data();
  for (size_t p = 0; p < end;) {
    // memchr jumps to the next byte equal to the marker's first byte before the full 30-byte
    // compare is made. The ++p after a mismatch lets overlapping candidates still be found.
    const void* hit = std::memchr(data + p, marker[0], end - p);
    if (hit == nullptr) break;
    p = static_cast<const uint8_t*>(hit) - data;
    if (std::memcmp(data + p, marker.data(), kMarkerSize) == 0) return p;
    ++p;
  }
  return std::nullopt;
}

void patch_block(std::span<uint8_t> image, size_t index, std::string_view server,
                 std::string_view documentation, uint8_t lock_mode) {
  uint8_t* block = image.data() + index;
  // The caller must keep both strings short enough to fit; at 78 bytes each, the layout fills 1 +
  // 78 + 1 + 78 + 1 = 159 of the 161 bytes.
  block[0] = server.empty() ? kModeDocumentationOnly : lock_mode;
  std::memcpy(block + 1, server.data(), server.size());
  block[1 + server.size()] = 0;
  std::memcpy(block + 2 + server.size(), documentation.data(), documentation.size());
  block[2 + server.size() + documentation.size()] = 0;
}

void apply_block(Block block, Registry& registry, RegKey version_key) {
  const uint8_t mode = block[0];
  if (mode == kModeNotCustomized) return;
  const std::string_view server = block_string(block, 1);
  const std::u16string server_name = widen(server);
  // The documentation path starts past the mode byte, the server and its NUL; a 5-byte server puts
  // it at index 7.
  const std::u16string documentation = widen(block_string(block, server.size() + 2));
  const uint32_t m = mode;
  if (m != kModeDocumentationOnly) {
    // Mode 0 removes ServerLock, and any other mode except 10 is stored as a DWORD. m is widened
    // to uint32_t so that four bytes of it can be passed.
    if (m != 0) {
      registry.set_value(version_key, u"ServerLock", reg::kDword,
                         reinterpret_cast<const uint8_t*>(&m), 4);
    } else {
      registry.delete_value(version_key, u"ServerLock");
    }
    // Empty text, or text starting with a space, deletes the value instead of writing it.
    if (usable(server_name)) {
      set_string(registry, version_key, u"ServerDefault", server_name);
    } else {
      registry.delete_value(version_key, u"ServerDefault");
    }
  }
  // DocPath is written or deleted for every customized mode, including documentation-only mode 10.
  if (usable(documentation)) {
    set_string(registry, version_key, u"DocPath", documentation);
  } else {
    registry.delete_value(version_key, u"DocPath");
  }
}

}  // namespace tv
