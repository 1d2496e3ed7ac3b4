// Dropping a signed image's certificate table, and the PE checksum it
// recomputes; the customized copy of a signed image is a plain unsigned file.
#include "custom/pe_certificate.h"

#include <gtest/gtest.h>

#include <vector>

#include "custom/block.h"
#include "custom/custom_copy.h"
#include "tests/unit/pe_image.h"

namespace tv {
namespace {

TEST(PeChecksum, SumsWordsWithCarriesSkipsItsFieldAndAddsTheLength) {
  const struct {
    std::vector<uint8_t> bytes;
    size_t checksum_offset;
    uint32_t expected;
  } kCases[] = {
      {{}, 100, 0},
      {{0x01, 0x00, 0x02, 0x00}, 100, 3 + 4},
      {{0xFF, 0xFF, 0x02, 0x00}, 100, 2 + 4},          // 0x10001 folds to 2
      {{0x01, 0x00, 0x80}, 100, 1 + 0x80 + 3},         // an odd last byte is a word of its own
      {{0x01, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x05, 0x00}, 2, 6 + 8},  // the field counts as zero
      // a field at an odd offset (an odd header offset) still counts as zero
      {{0x01, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x05, 0x00}, 1, 1 + 5 + 8},
  };
  for (const auto& c : kCases) EXPECT_EQ(pe_checksum(c.bytes, c.checksum_offset), c.expected);
}

// A PE image with the block in its data and, when signed, a certificate table
// of table_size bytes appended and named by the security directory entry.
std::vector<uint8_t> image_with_block(size_t table_size) {
  std::vector<uint8_t> image = test::build_image({{10, 1, 1033, std::string(600, 'r')}});
  const Block own = own_block();
  image.insert(image.end(), own.begin(), own.end());
  image.resize(image.size() + 64, 'z');
  image.resize((image.size() + 7) / 8 * 8, 0);
  if (table_size == 0) return image;
  const std::optional<PeLayout> layout = pe_layout(image);
  test::put32(image, layout->security_entry_offset, static_cast<uint32_t>(image.size()));
  test::put32(image, layout->security_entry_offset + 4, static_cast<uint32_t>(table_size));
  test::put32(image, layout->checksum_offset, 0x12345678);
  // The table holds a copy of the marker: the search must not look there.
  image.resize(image.size() + table_size, 'c');
  std::copy(own.begin(), own.begin() + 30, image.end() - 40);
  return image;
}

TEST(CertificateTable, SignedImageLosesItsTableAndGetsItsChecksum) {
  const std::vector<uint8_t> unsigned_image = image_with_block(0);
  std::vector<uint8_t> image = image_with_block(2000);
  const PeLayout before = *pe_layout(image);
  EXPECT_EQ(before.table_offset, unsigned_image.size());
  EXPECT_EQ(before.table_size, 2000u);

  const size_t length = drop_certificate_table(image);
  EXPECT_EQ(length, unsigned_image.size());
  image.resize(length);
  const PeLayout after = *pe_layout(image);
  EXPECT_EQ(after.table_offset, 0u);
  EXPECT_EQ(after.table_size, 0u);
  const uint32_t stored = test::u32(image, after.checksum_offset);
  EXPECT_EQ(stored, pe_checksum(image, after.checksum_offset));
  EXPECT_NE(stored, 0x12345678u);
  // Apart from the entry and the checksum, the bytes are the unsigned image's.
  std::vector<uint8_t> expected = unsigned_image;
  test::put32(expected, after.checksum_offset, stored);
  EXPECT_EQ(image, expected);
}

TEST(CertificateTable, LeavesUnsignedAndForeignBytesAlone) {
  std::vector<uint8_t> unsigned_image = image_with_block(0);
  const std::vector<uint8_t> copy = unsigned_image;
  EXPECT_EQ(drop_certificate_table(unsigned_image), copy.size());
  EXPECT_EQ(unsigned_image, copy);
  std::vector<uint8_t> text(300, 'x');
  EXPECT_EQ(drop_certificate_table(text), 300u);
  EXPECT_EQ(text, std::vector<uint8_t>(300, 'x'));
  // Headers cut short anywhere are not a PE layout.
  for (size_t cut = 0; cut < 0x40 + 4 + 20 + 96 + 40; cut += 7)
    EXPECT_FALSE(pe_layout(std::span(copy).first(cut))) << cut;
}

TEST(CertificateTable, TableOutsideTheFileIsNotCutAt) {
  std::vector<uint8_t> image = image_with_block(0);
  const PeLayout layout = *pe_layout(image);
  const struct { uint32_t offset, size; } kCases[] = {
      {static_cast<uint32_t>(image.size()) + 8, 16},  // past the end
      {static_cast<uint32_t>(image.size()) - 8, 16},  // running past the end
      {0x10, 16},                                      // inside the headers
      {0xFFFFFFF0u, 0x20},                             // offset and size overflow
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> bytes = image;
    test::put32(bytes, layout.security_entry_offset, c.offset);
    test::put32(bytes, layout.security_entry_offset + 4, c.size);
    EXPECT_EQ(drop_certificate_table(bytes), image.size()) << c.offset;
    EXPECT_EQ(pe_layout(bytes)->table_offset, 0u);
    EXPECT_EQ(test::u32(bytes, layout.checksum_offset), pe_checksum(bytes, layout.checksum_offset));
  }
}

TEST(CertificateTable, CustomizedCopyOfASignedImage) {
  const auto marker = own_block().first<kMarkerSize>();
  std::vector<uint8_t> plain = image_with_block(0);
  std::vector<uint8_t> signed_image = image_with_block(2000);
  const Customization choices{"srv01", "\\\\host\\docs", 1};
  // Unsigned: only the block's bytes change, the length stays.
  std::vector<uint8_t> plain_copy = plain;
  ASSERT_EQ(make_customized_copy(plain_copy, marker, choices), plain.size());
  std::vector<uint8_t> patched = plain;
  ASSERT_TRUE(customize_image(patched, marker, choices));
  EXPECT_EQ(plain_copy, patched);
  // Signed: the same block, no table, the checksum of what is left.
  ASSERT_EQ(make_customized_copy(signed_image, marker, choices), plain.size());
  signed_image.resize(plain.size());
  const PeLayout layout = *pe_layout(signed_image);
  EXPECT_EQ(layout.table_offset, 0u);
  test::put32(patched, layout.checksum_offset, pe_checksum(patched, layout.checksum_offset));
  EXPECT_EQ(signed_image, patched);
  // A customized copy has no block left to find.
  EXPECT_FALSE(make_customized_copy(signed_image, marker, choices));
}

}  // namespace
}  // namespace tv
