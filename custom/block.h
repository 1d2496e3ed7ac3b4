// The customization block: 161 bytes of the installer's initialized data that
// a customized copy rewrites. Not customized, it holds the marker
// "0123456789SERVERNAMEHEREXXXXXX", the digits 0-9 thirteen times and a NUL.
// Customized, it holds a mode byte, the server name, a NUL, the documentation
// path and a NUL, the rest unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tv {

constexpr size_t kBlockSize = 161;
constexpr size_t kMarkerSize = 30;
constexpr uint8_t kModeNotCustomized = 0x30;
constexpr uint8_t kModeDocumentationOnly = 10;

using Block = std::span<const uint8_t, kBlockSize>;

// The running image's own block, read from the image's data at run time.
Block own_block();

// True when the block's mode byte is not 0x30.
bool is_customized(Block block);

// Index of the first 30-byte match of marker in image, testing p while
// p < size - 161 (a block must fit with one byte to spare); nullopt if none.
std::optional<size_t> find_block(std::span<const uint8_t> image,
                                 std::span<const uint8_t, kMarkerSize> marker);

// Rewrites the block at index in place: mode (lock_mode, or 10 when server is
// empty), server, NUL, documentation path, NUL. Each string holds at most 78
// bytes and no NUL (callers check).
void patch_block(std::span<uint8_t> image, size_t index, std::string_view server,
                 std::string_view documentation, uint8_t lock_mode);

// Writes ServerLock, ServerDefault and DocPath of a customized block into an
// open version key (or deletes them); does nothing for a block that is not
// customized. Registry results are not examined.
void apply_block(Block block, Registry& registry, RegKey version_key);

}  // namespace tv
