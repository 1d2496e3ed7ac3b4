/*
 * Finds one numbered resource in a PE image held in memory and returns a pointer into that image,
 * with no copy. find_pe_resource checks for "MZ", then read_headers takes the resource directory's
 * RVA and size and the section table. rva_to_offset turns that RVA into a file range, and three
 * find_entry lookups (type, then name, then language) descend to a data entry. The data entry's
 * own RVA is mapped the same way. Every read goes through a Bytes view, either of the whole file
 * or of the resource area alone, so offsets inside the tree are relative to the area's start.
 */
#include "tools/tvpack/pe_resources.h"

#include <vector>

namespace tv::tvpack {
namespace {

// Bounds-checked little-endian reads over one byte range.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool has(uint64_t offset, uint64_t length) const {
    // Checked as a difference after offset <= size_, so the test cannot overflow. Example: size
    // 10, offset 8, length 4 fails because 4 > 2.
    return offset <= size_ && length <= size_ - offset;
  }
  bool u16(uint64_t offset, uint16_t* v) const {
    if (!has(offset, 2)) return false;
    *v = static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    return true;
  }
  bool u32(uint64_t offset, uint32_t* v) const {
    if (!has(offset, 4)) return false;
    *v = static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
         (static_cast<uint32_t>(data_[offset + 2]) << 16) |
         (static_cast<uint32_t>(data_[offset + 3]) << 24);
    return true;
  }
  // Unchecked; callers confirm the range with has before using the pointer.
  const uint8_t* at(uint64_t offset) const { return data_ + offset; }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct Section {
  uint32_t virtual_address, raw_size, raw_offset;
};

constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint32_t kResourceDirectoryIndex = 2;

// The file range [*offset, *offset + length) that holds `length` bytes at rva.
bool rva_to_offset(const Bytes& file, const std::vector<Section>& sections, uint32_t rva,
                   uint32_t length, uint64_t* offset) {
  for (const Section& s : sections) {
    const uint64_t delta = static_cast<uint64_t>(rva) - s.virtual_address;
    // The rva < virtual_address test discards the wrapped delta of sections above rva. Example: VA
    // 0x1000, raw size 0x200, rva 0x1100, length 0x80 gives delta 0x100, which fits.
    if (rva < s.virtual_address || delta > s.raw_size || length > s.raw_size - delta) continue;
    *offset = static_cast<uint64_t>(s.raw_offset) + delta;
    // The first section holding the range decides, even if its raw bytes lie past the image end.
    return file.has(*offset, length);
  }
  return false;
}

struct Headers {
  uint32_t resource_rva = 0, resource_size = 0;
  std::vector<Section> sections;
};

bool read_headers(const Bytes& file, Headers* h, std::string* error) {
  uint32_t pe = 0, signature = 0;
  uint16_t section_count = 0, optional_size = 0, magic = 0;
  // Offset 0x3C holds the PE header's offset, and the signature reads "PE\0\0" as a little-endian
  // word.
  if (!file.u32(0x3C, &pe) || !file.u32(pe, &signature) || signature != 0x00004550) {
    *error = "not a PE image (no PE signature)";
    return false;
  }
  // The 20-byte COFF header follows the 4-byte signature, and the optional header follows it.
  const uint64_t coff = static_cast<uint64_t>(pe) + 4, optional = coff + 20;
  if (!file.u16(coff + 2, &section_count) || !file.u16(coff + 16, &optional_size) ||
      !file.u16(optional, &magic)) {
    *error = "PE headers are cut short";
    return false;
  }
  uint64_t count_at = 0;
  // PE32+ has wider fields before the directory count, hence 108 rather than 92.
  if (magic == 0x10B) count_at = 92;
  else if (magic == 0x20B) count_at = 108;
  else {
    *error = "unknown PE optional header";
    return false;
  }
  uint32_t dir_count = 0;
  // Data directories are 8 bytes each after the 4-byte count, so the resource entry (index 2) sits
  // 16 bytes further: 112 for PE32.
  const uint64_t dir_at = count_at + 4 + 8 * kResourceDirectoryIndex;
  if (dir_at + 8 > optional_size || !file.u32(optional + count_at, &dir_count) ||
      dir_count <= kResourceDirectoryIndex || !file.u32(optional + dir_at, &h->resource_rva) ||
      !file.u32(optional + dir_at + 4, &h->resource_size) || h->resource_rva == 0) {
    *error = "PE image has no resources";
    return false;
  }
  const uint64_t table = optional + optional_size;
  // Section headers are 40 bytes, starting right after the optional header, whatever its declared
  // size.
  for (uint16_t i = 0; i < section_count; ++i) {
    const uint64_t s = table + 40ull * i;
    Section section{};
    if (!file.u32(s + 12, &section.virtual_address) || !file.u32(s + 16, &section.raw_size) ||
        !file.u32(s + 20, &section.raw_offset)) {
      *error = "PE section table is cut short";
      return false;
    }
    h->sections.push_back(section);
  }
  return true;
}

// Looks up id among the entries of the directory at `dir` (offset in the
// resource area); any_id takes the first entry when id is absent.
bool find_entry(const Bytes& area, uint32_t dir, uint16_t id, bool any_id, uint32_t* target) {
  uint16_t named = 0, ids = 0;
  // A directory has named and numeric entry counts at 12 and 14, then 8-byte entries from offset
  // 16.
  if (!area.u16(static_cast<uint64_t>(dir) + 12, &named) ||
      !area.u16(static_cast<uint64_t>(dir) + 14, &ids))
    return false;
  bool have_first = false;
  uint32_t first = 0;
  for (uint32_t i = 0; i < static_cast<uint32_t>(named) + ids; ++i) {
    const uint64_t e = static_cast<uint64_t>(dir) + 16 + 8ull * i;
    uint32_t entry_name = 0, entry_target = 0;
    if (!area.u32(e, &entry_name) || !area.u32(e + 4, &entry_target)) return false;
    if (!have_first) {
      have_first = true;
      first = entry_target;
    }
    // Entries with the high bit set are named, so they never match a numeric id.
    if ((entry_name & kHighBit) == 0 && entry_name == id) {
      *target = entry_target;
      return true;
    }
  }
  // The fallback is the table's first entry, named or numbered.
  if (!any_id || !have_first) return false;
  *target = first;
  return true;
}

}  // namespace

bool looks_like_pe(const uint8_t* image, size_t size) {
  return size >= 2 && image[0] == 'M' && image[1] == 'Z';
}

bool find_pe_resource(const uint8_t* image, size_t size, uint16_t type, uint16_t name,
                      uint16_t language, PeResource* out, std::string* error) {
  const Bytes file(image, size);
  Headers h;
  if (!looks_like_pe(image, size)) {
    *error = "not a PE image";
    return false;
  }
  if (!read_headers(file, &h, error)) return false;
  uint64_t area_offset = 0;
  if (!rva_to_offset(file, h.sections, h.resource_rva, h.resource_size, &area_offset)) {
    *error = "PE resource directory lies outside the image";
    return false;
  }
  const Bytes area(file.at(area_offset), h.resource_size);
  uint32_t type_dir = 0, name_dir = 0, data_entry = 0;
  const std::string what = "no resource " + std::to_string(name) + " of type " + std::to_string(type);
  // Type and name entries must lead to subdirectories (high bit set), and the language entry must
  // lead to a data entry (high bit clear); masking the bit gives the offset in the area.
  if (!find_entry(area, 0, type, false, &type_dir) || !(type_dir & kHighBit) ||
      !find_entry(area, type_dir & ~kHighBit, name, false, &name_dir) || !(name_dir & kHighBit) ||
      !find_entry(area, name_dir & ~kHighBit, language, true, &data_entry) ||
      (data_entry & kHighBit)) {
    *error = what + " in the PE image";
    return false;
  }
  uint32_t data_rva = 0, data_size = 0;
  uint64_t data_offset = 0;
  // A data entry holds an RVA, not an area offset, so it is mapped through the sections again.
  if (!area.u32(data_entry, &data_rva) || !area.u32(static_cast<uint64_t>(data_entry) + 4, &data_size) ||
      !rva_to_offset(file, h.sections, data_rva, data_size, &data_offset)) {
    *error = "PE resource data lies outside the image";
    return false;
  }
  // Points into the caller's image and stays valid only as long as that buffer does.
  out->data = file.at(data_offset);
  out->size = data_size;
  return true;
}

}  // namespace tv::tvpack
