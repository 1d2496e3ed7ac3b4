// A PE image's certificate table: the Authenticode signature that the
// security directory entry (data directory 4) points at, by file offset, at
// the end of the file. A customized copy changes bytes the signature covers,
// so it must leave as a plain unsigned file rather than a damaged signed one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tv {

// Where the parts of a PE32 or PE32+ image that signing touches lie.
struct PeLayout {
  size_t checksum_offset = 0;        // the optional header's CheckSum field
  size_t security_entry_offset = 0;  // data directory 4: file offset and size
  uint32_t table_offset = 0;         // the certificate table, 0 when unsigned
  uint32_t table_size = 0;
};

// The layout of image, or nullopt when it is not a PE image whose headers
// lie wholly inside it (or has no security directory entry).
std::optional<PeLayout> pe_layout(std::span<const uint8_t> image);

// The PE checksum of image as the loader and signing tools compute it: the
// 16-bit one's-complement-style sum of the file (the CheckSum field taken as
// zero, an odd last byte as a word of its own) plus the file's length.
uint32_t pe_checksum(std::span<const uint8_t> image, size_t checksum_offset);

// Removes the certificate table of a signed image in place: the security
// directory entry is zeroed, the image ends where the table began, and the
// checksum is recomputed over what remains. Returns the new length. An
// unsigned image, or bytes that are not a PE image, are left untouched and
// their length is returned. A table that does not lie within the file after
// the headers is not cut at (nothing is dropped that may be the image's own
// data), but its entry is still zeroed and the checksum recomputed.
size_t drop_certificate_table(std::span<uint8_t> image);

}  // namespace tv
