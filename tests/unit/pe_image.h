// Builds small PE images with a resource section, laid out as a linker lays
// them out, for tests of the resource reader and of tvpack on installers.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tv::test {

// The type, name and language are numeric IDs only, and bytes is the resource data.
struct Resource {
  uint16_t type, name, language;
  std::string bytes;
};

// Writes the low 16 bits of v little-endian. The caller must make sure at + 1 is inside b.
inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Writes the low half at at and the high half at at + 2, which together give little-endian order.
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
// Reads four bytes at at as a little-endian value, the inverse of put32.
inline uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The PE signature sits at 0x40, the 20-byte COFF header follows the 4-byte signature at 0x44, and
// the optional header starts at 0x58.
constexpr size_t kPeAt = 0x40, kCoffAt = kPeAt + 4, kOptionalAt = kCoffAt + 20;
constexpr size_t kSectionRaw = 0x200;
constexpr uint32_t kSectionRva = 0x3000;

// The optional header is 224 bytes for PE32 and 240 for PE32+, the standard sizes with 16 data
// directories.
inline size_t optional_size(bool plus) { return plus ? 240 : 224; }
inline size_t section_table_at(bool plus) { return kOptionalAt + optional_size(plus); }

// The resource section: type, name and language directories, data entries,
// then the data, all as the linker lays them out.
inline std::vector<uint8_t> resource_section(const std::vector<Resource>& resources) {
  // The nested std::maps yield IDs in ascending order, the order PE resource directories keep for
  // ID entries. A repeated type, name and language keeps the last resource given.
  std::map<uint16_t, std::map<uint16_t, std::map<uint16_t, const Resource*>>> tree;
  for (const Resource& r : resources) tree[r.type][r.name][r.language] = &r;
  std::vector<uint8_t> s;
  // A directory is a 16-byte header plus 8 bytes per entry. Only the count of ID entries, at
  // offset 14, is set, and the named-entry count stays zero. The lambda returns the offset of the
  // directory, not a pointer, because later resizes move the buffer.
  auto directory = [&](size_t entries) {
    const size_t at = s.size();
    s.resize(at + 16 + 8 * entries);
    put16(s, at + 14, static_cast<uint32_t>(entries));
    return at;
  };
  // Data entries are deferred so that all directories come first, followed by each data entry and
  // its data.
  struct Pending { size_t entry_at; const Resource* r; };
  std::vector<Pending> data_entries;
  const size_t root = directory(tree.size());
  size_t ti = 0;
  for (auto& [type, names] : tree) {
    const size_t type_dir = directory(names.size());
    put32(s, root + 16 + 8 * ti, type);
    // The high bit marks the offset as a subdirectory. Language entries below carry no high bit
    // because they point at data entries.
    put32(s, root + 20 + 8 * ti++, 0x80000000u | static_cast<uint32_t>(type_dir));
    size_t ni = 0;
    for (auto& [name, languages] : names) {
      const size_t name_dir = directory(languages.size());
      put32(s, type_dir + 16 + 8 * ni, name);
      put32(s, type_dir + 20 + 8 * ni++, 0x80000000u | static_cast<uint32_t>(name_dir));
      size_t li = 0;
      for (auto& [language, r] : languages) {
        put32(s, name_dir + 16 + 8 * li, language);
        data_entries.push_back({name_dir + 20 + 8 * li++, r});
      }
    }
  }
  // A data entry is 16 bytes: the data's RVA, its size, and a code page and reserved field left
  // zero. The RVA is kSectionRva plus the offset within the section, because the section is mapped
  // at kSectionRva. The data follows its entry with no alignment padding.
  for (const Pending& p : data_entries) {
    const size_t entry = s.size();
    s.resize(entry + 16);
    put32(s, p.entry_at, static_cast<uint32_t>(entry));
    const size_t data = s.size();
    s.insert(s.end(), p.r->bytes.begin(), p.r->bytes.end());
    put32(s, entry, kSectionRva + static_cast<uint32_t>(data));
    put32(s, entry + 4, static_cast<uint32_t>(p.r->bytes.size()));
  }
  return s;
}

// A minimal PE32 (or PE32+) image with one section holding the resources.
inline std::vector<uint8_t> build_image(const std::vector<Resource>& resources, bool plus = false) {
  // The buffer starts zeroed, so every header field not set here, such as the checksum and the
  // security directory, stays 0 and the image is unsigned.
  const std::vector<uint8_t> rsrc = resource_section(resources);
  std::vector<uint8_t> b(kSectionRaw + rsrc.size(), 0);
  b[0] = 'M';
  b[1] = 'Z';
  // e_lfanew at 0x3C points to the PE signature.
  put32(b, 0x3C, kPeAt);
  std::memcpy(&b[kPeAt], "PE\0\0", 4);
  // The machine is 0x14C for PE32 and 0x8664 for PE32+, the image has one section, and the
  // optional header's size and magic (0x10B or 0x20B) match.
  put16(b, kCoffAt, plus ? 0x8664 : 0x14C);
  put16(b, kCoffAt + 2, 1);
  put16(b, kCoffAt + 16, static_cast<uint32_t>(optional_size(plus)));
  put16(b, kOptionalAt, plus ? 0x20B : 0x10B);
  // NumberOfRvaAndSizes sits at offset 92 in PE32 and 108 in PE32+. The directories follow it at 8
  // bytes each, and the resource directory is index 2, hence + 4 + 16.
  const size_t count_at = kOptionalAt + (plus ? 108 : 92);
  put32(b, count_at, 16);
  put32(b, count_at + 4 + 16, kSectionRva);
  put32(b, count_at + 4 + 20, static_cast<uint32_t>(rsrc.size()));
  const size_t section = section_table_at(plus);
  // The section header holds the name, then VirtualSize at 8, VirtualAddress at 12, SizeOfRawData
  // at 16 and PointerToRawData at 20.
  std::memcpy(&b[section], ".rsrc", 5);
  put32(b, section + 8, static_cast<uint32_t>(rsrc.size()));
  put32(b, section + 12, kSectionRva);
  put32(b, section + 16, static_cast<uint32_t>(rsrc.size()));
  put32(b, section + 20, kSectionRaw);
  std::copy(rsrc.begin(), rsrc.end(), b.begin() + kSectionRaw);
  return b;
}

}  // namespace tv::test
