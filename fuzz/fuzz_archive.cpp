// Verification and walk over any bytes: they end, never read outside the
// archive, and every delivered record lies inside it with a safe name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payload/archive.h"
#include "platform/text.h"

namespace {
// Stays inside the install directory: no drive, no ':', no leading separator,
// no empty, "." or ".." component ("\" and "/" both separate).
bool safe_name(const std::u16string& name) {
  if (name.empty()) return true;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] == u':') return false;
    if (i < name.size() && name[i] == 0) return false;
    if (i == name.size() || tv::is_separator(name[i])) {
      const std::u16string part = name.substr(start, i - start);
      if (part.empty() || part == u"." || part == u"..") return false;
      start = i + 1;
    }
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so any read past it is caught.
  std::vector<uint8_t> bytes(data, data + size);
  const tv::ArchiveView view{bytes.data(), bytes.size()};
  uint32_t last_point = 0;
  tv::verify_archive(view, [&](uint32_t offset) {
    if (offset % tv::kVerifyProgressStep != 0 || offset <= last_point) __builtin_trap();
    last_point = offset;
  });
  tv::walk_archive(view, [&](const tv::ArchiveRecord& record) {
    if (record.kind == tv::ArchiveRecord::Kind::kFile) {
      if (record.data_offset > size || record.data_size > size - record.data_offset) __builtin_trap();
      if (record.name.empty()) __builtin_trap();
    }
    if (!safe_name(record.name)) __builtin_trap();
    return true;
  });
  return 0;
}
