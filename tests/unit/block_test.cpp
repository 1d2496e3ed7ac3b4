/*
 * Tests the customization block functions on byte images: own_block and the initial contents,
 * is_customized reading the mode byte, patch_block writing the mode byte and the two strings at a
 * given offset, and find_block searching for the 30-byte marker. Images are filled with 0xCC, and
 * a fresh 161-byte block is copied in at a chosen offset. Comparing the whole image against a copy
 * taken before the patch shows that patch_block touches only the bytes each test expects. The last
 * test links the functions together: once a block is patched, the search no longer finds its
 * marker.
 */
#include "custom/block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/block_bytes.h"

namespace tv {
namespace {

using test::block_marker;
using test::kBlockMarker;

// The 161 bytes of a block that has not been customized.
std::vector<uint8_t> initial_block() {
  const auto block = test::fresh_block();
  return std::vector<uint8_t>(block.begin(), block.end());
}

// An image of size bytes of filler with a fresh block starting at at.
std::vector<uint8_t> image_with_block(size_t size, size_t at) {
  // at + kBlockSize must not exceed size, because the copy is not bounds-checked.
  std::vector<uint8_t> image(size, 0xCC);
  const std::vector<uint8_t> block = initial_block();
  std::copy(block.begin(), block.end(), image.begin() + static_cast<ptrdiff_t>(at));
  return image;
}

TEST(Block, OwnBlockHoldsTheInitialContentAndIsNotCustomized) {
  const Block own = own_block();
  EXPECT_EQ(std::vector<uint8_t>(own.begin(), own.end()), initial_block());
  EXPECT_FALSE(is_customized(own));
}

// Only 0x30, which is the marker's first character "0", means not customized. Every other value
// tried here, including 0 and 0xFF, counts as customized.
TEST(Block, CustomizedExactlyWhenTheModeByteIsNot0x30) {
  for (const uint8_t mode : {0x30, 0x00, 0x01, 0x02, 0x0A, 0x31, 0xFF}) {
    std::vector<uint8_t> block = initial_block();
    block[0] = mode;
    EXPECT_EQ(is_customized(Block(block.data(), kBlockSize)), mode != 0x30) << int(mode);
  }
}

TEST(Block, PatchServerWithLockMode) {
  std::vector<uint8_t> image = image_with_block(400, 100);
  const std::vector<uint8_t> before = image;
  patch_block(image, 100, "srv01", "", 1);

  std::vector<uint8_t> expected = before;
  // The mode byte, "srv01", its NUL, then a second NUL that stands for the empty documentation
  // path: 8 bytes, with everything after them untouched.
  const uint8_t front[] = {0x01, 's', 'r', 'v', '0', '1', 0, 0};
  std::copy(std::begin(front), std::end(front), expected.begin() + 100);
  EXPECT_EQ(image, expected);
  // From index 8 on the block keeps "89SERVERNAMEHEREXXXXXX" and the digits.
  EXPECT_EQ(std::string(image.begin() + 108, image.begin() + 130), "89SERVERNAMEHEREXXXXXX");
}

// With no server the mode byte is 0x0A and the lock argument is ignored. The path starts at index
// 2, right after the server's NUL.
TEST(Block, PatchDocumentationOnlyGivesMode10WhateverTheLockMode) {
  for (const uint8_t lock : {0, 1, 2}) {
    std::vector<uint8_t> image = image_with_block(300, 50);
    const std::vector<uint8_t> before = image;
    patch_block(image, 50, "", "\\\\host\\docs", lock);
    std::vector<uint8_t> expected = before;
    const std::string front = std::string("\x0A\0\\\\host\\docs\0", 14);
    std::copy(front.begin(), front.end(), expected.begin() + 50);
    EXPECT_EQ(image, expected) << int(lock);
  }
}

// The layout at its limit: mode at 0, server at 1..78, NUL at 79, path at 80..157, NUL at 158. The
// block's own bytes at 159 ('9') and 160 (NUL) stay, and the filler at 161 shows nothing is
// written past the block.
TEST(Block, PatchBothStringsAtTheirLongest) {
  std::vector<uint8_t> image = image_with_block(kBlockSize + 1, 0);
  const std::string server(78, 's');
  const std::string documentation(78, 'd');
  patch_block(image, 0, server, documentation, 2);
  EXPECT_EQ(image[0], 2);
  EXPECT_EQ(std::string(image.begin() + 1, image.begin() + 79), server);
  EXPECT_EQ(image[79], 0);
  EXPECT_EQ(std::string(image.begin() + 80, image.begin() + 158), documentation);
  EXPECT_EQ(image[158], 0);
  EXPECT_EQ(image[159], '9');
  EXPECT_EQ(image[160], 0);
  EXPECT_EQ(image[161], 0xCC);
}

TEST(Block, SearchFindsTheFirstMarkerThatLeavesOneByteAfterTheBlock) {
  const size_t n = 1000;
  const struct {
    std::vector<size_t> blocks;
    std::optional<size_t> expected;
  } kCases[] = {
      {{0}, 0},
      {{517}, 517},
      {{300, 600}, 300},            // the first match wins
      {{n - 162}, n - 162},         // the last position tested
      {{n - 161}, std::nullopt},    // the block ends on the file's last byte
      {{}, std::nullopt},
  };
  // With n = 1000, a block at 838 ends at index 998, leaving one byte after it, so it is found. A
  // block at 839 ends on index 999 and is rejected.
  for (const auto& c : kCases) {
    std::vector<uint8_t> image(n, 0xCC);
    for (size_t at : c.blocks) {
      const std::vector<uint8_t> block = initial_block();
      std::copy(block.begin(), block.end(), image.begin() + static_cast<ptrdiff_t>(at));
    }
    EXPECT_EQ(find_block(image, block_marker()), c.expected)
        << (c.blocks.empty() ? std::string("none") : std::to_string(c.blocks[0]));
  }
}

TEST(Block, SearchNeedsAll30Bytes) {
  for (size_t wrong = 0; wrong < kMarkerSize; ++wrong) {
    std::vector<uint8_t> image = image_with_block(500, 40);
    // Flipping any one of the 30 marker bytes in turn must make the search fail.
    image[40 + wrong] ^= 0x01;
    EXPECT_EQ(find_block(image, block_marker()), std::nullopt) << wrong;
  }
  // A near miss just before the block does not hide the real one.
  std::vector<uint8_t> image = image_with_block(500, 40);
  // Here 29 marker bytes at offset 5 are followed by filler at 34. The search must not skip ahead
  // in a way that steps over the real marker at 40.
  std::copy(kBlockMarker, kBlockMarker + 29, image.begin() + 5);
  EXPECT_EQ(find_block(image, block_marker()), 40u);
}

TEST(Block, SearchOfSmallImagesFindsNothing) {
  // None of these sizes leaves the 162 bytes a match needs. std::min keeps the copy inside the
  // empty image when size is 0.
  for (size_t size : {size_t{0}, size_t{30}, kBlockSize}) {
    std::vector<uint8_t> image(size, 0);
    std::copy(kBlockMarker, kBlockMarker + std::min(size, kMarkerSize), image.begin());
    EXPECT_EQ(find_block(image, block_marker()), std::nullopt) << size;
  }
}

TEST(Block, SearchOfACustomizedCopyFindsNothing) {
  const struct {
    const char* server;
    const char* documentation;
    uint8_t lock;
  } kCases[] = {{"srv01", "", 0}, {"", "\\\\host\\docs", 0}, {"a", "b", 2}};
  for (const auto& c : kCases) {
    std::vector<uint8_t> image = image_with_block(2000, 700);
    const auto at = find_block(image, block_marker());
    ASSERT_EQ(at, 700u);
    patch_block(image, *at, c.server, c.documentation, c.lock);
    // Patching overwrites the start of the marker, so a customized copy has no block to find,
    // while its mode byte still reads as customized.
    EXPECT_EQ(find_block(image, block_marker()), std::nullopt) << c.server << c.documentation;
    EXPECT_TRUE(is_customized(Block(image.data() + 700, kBlockSize)));
  }
}

}  // namespace
}  // namespace tv
