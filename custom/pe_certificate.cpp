/*
 * Finds the header fields that Authenticode signing touches and strips a signature in place.
 * pe_layout follows the DOS header's pointer at 0x3C to the PE signature, the optional header's
 * magic and its data directory count, giving the CheckSum offset and the security entry, and
 * refuses any layout that does not lie inside the buffer. drop_certificate_table zeroes that
 * entry, cuts the file where the table begins and recomputes the checksum with pe_checksum over
 * the shortened bytes. Fields are read little-endian a byte at a time, so no alignment is assumed.
 */
#include "custom/pe_certificate.h"

namespace tv {

namespace {

constexpr size_t kSecurityDirectory = 4;
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;

uint16_t u16_at(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t u32_at(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(u16_at(b, at)) | (static_cast<uint32_t>(u16_at(b, at + 2)) << 16);
}
void put_u32(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<PeLayout> pe_layout(std::span<const uint8_t> image) {
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const size_t pe = u32_at(image, 0x3C);
  const size_t optional = pe + 4 + 20;
  if (pe > image.size() || image.size() - pe < 4 + 20 + 2) return std::nullopt;
  if (image[pe] != 'P' || image[pe + 1] != 'E' || image[pe + 2] != 0 || image[pe + 3] != 0)
    return std::nullopt;
  const uint16_t magic = u16_at(image, optional);
  if (magic != kPe32 && magic != kPe32Plus) return std::nullopt;
  // The directory count lies 92 bytes into a PE32 optional header and 108 into a PE32+ one, whose
  // wider fields come first; 8-byte entries follow it, so entry 4 starts 36 bytes past the count.
  const size_t count_at = optional + (magic == kPe32 ? 92 : 108);
  const size_t entry = count_at + 4 + 8 * kSecurityDirectory;
  const size_t optional_size = u16_at(image, pe + 4 + 16);
  if (entry + 8 > image.size() || entry + 8 > optional + optional_size) return std::nullopt;
  if (u32_at(image, count_at) <= kSecurityDirectory) return std::nullopt;
  PeLayout layout;
  layout.checksum_offset = optional + 64;
  layout.security_entry_offset = entry;
  layout.table_offset = u32_at(image, entry);
  layout.table_size = u32_at(image, entry + 4);
  return layout;
}

uint32_t pe_checksum(std::span<const uint8_t> image, size_t checksum_offset) {
  // The checksum field counts as zero wherever it sits, even at an odd
  // offset that splits it across words.
  auto byte = [&](size_t at) -> uint32_t {
    // Unsigned wrap-around: for at below checksum_offset the difference is huge, so only the four
    // bytes from checksum_offset read as zero.
    return at - checksum_offset < 4 && at >= checksum_offset ? 0 : image[at];
  };
  uint64_t sum = 0;
  const size_t words = image.size() / 2;
  for (size_t i = 0; i < words; ++i) {
    sum += byte(2 * i) | (byte(2 * i + 1) << 8);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  if (image.size() % 2 != 0) {
    sum += byte(image.size() - 1);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + image.size());
}

size_t drop_certificate_table(std::span<uint8_t> image) {
  const std::optional<PeLayout> layout = pe_layout(image);
  if (!layout || (layout->table_offset == 0 && layout->table_size == 0)) return image.size();
  size_t length = image.size();
  const size_t headers_end = layout->security_entry_offset + 8;
  // The cut is made only when the table starts after the headers and ends inside the file.
  if (layout->table_offset >= headers_end && layout->table_offset <= image.size() &&
      layout->table_size <= image.size() - layout->table_offset)
    length = layout->table_offset;
  put_u32(image, layout->security_entry_offset, 0);
  put_u32(image, layout->security_entry_offset + 4, 0);
  put_u32(image, layout->checksum_offset, pe_checksum(image.first(length), layout->checksum_offset));
  return length;
}

}  // namespace tv
