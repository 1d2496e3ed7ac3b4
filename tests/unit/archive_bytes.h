// Small builders of archive bytes for tests: well-formed records, and records
// with explicit length fields for the malformed cases.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "payload/archive.h"

namespace tv::test {

inline void put_u16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put_u32(std::string& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

// A directory record with the given length field (default: name + 4).
inline std::string dir_record(std::string_view name, int length = -1) {
  std::string r(1, '\3');
  put_u16(r, length < 0 ? static_cast<uint32_t>(name.size() + 4) : static_cast<uint32_t>(length));
  r.append(name);
  r += '\0';
  return r;
}

// A file record with the given header and data length fields (defaults: name + 8, data size).
inline std::string file_record(std::string_view name, std::string_view data, int header = -1,
                               int64_t size = -1) {
  std::string r(1, '\1');
  put_u16(r, header < 0 ? static_cast<uint32_t>(name.size() + 8) : static_cast<uint32_t>(header));
  put_u32(r, size < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(size));
  r.append(name);
  r += '\0';
  r.append(data);
  return r;
}

// Header (format byte 3 and the correct sum) followed by records.
inline std::string archive(std::string_view records) {
  uint32_t sum = 0;
  for (unsigned char c : records) sum += c;
  std::string out(1, '\3');
  put_u32(out, sum);
  out.append(records);
  return out;
}

inline ArchiveView view(const std::string& bytes) {
  return ArchiveView{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace tv::test
