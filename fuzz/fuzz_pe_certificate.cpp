// Dropping the certificate table of any bytes: it ends, reads and writes
// nothing outside the image, never lengthens it, and what it leaves has no
// certificate table and carries its own PE checksum.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "custom/pe_certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so any access past it is caught.
  std::vector<uint8_t> image(data, data + size);
  const std::optional<tv::PeLayout> before = tv::pe_layout(image);
  const size_t length = tv::drop_certificate_table(image);
  if (length > size) __builtin_trap();
  if (!before || (before->table_offset == 0 && before->table_size == 0)) {
    if (length != size || image != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    return 0;
  }
  image.resize(length);
  const std::optional<tv::PeLayout> after = tv::pe_layout(image);
  if (!after || after->table_offset != 0 || after->table_size != 0) __builtin_trap();
  const size_t at = after->checksum_offset;
  const uint32_t stored = static_cast<uint32_t>(image[at]) | (static_cast<uint32_t>(image[at + 1]) << 8) |
                          (static_cast<uint32_t>(image[at + 2]) << 16) |
                          (static_cast<uint32_t>(image[at + 3]) << 24);
  if (stored != tv::pe_checksum(image, at)) __builtin_trap();
  return 0;
}
