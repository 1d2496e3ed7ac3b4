// The licence text split into list entries, over any bytes: it ends, every
// entry fits the 89-character line buffer, and the entries are exactly the
// text's lines (a CR and the byte after it end a line; a longer line goes on
// in the next entry), compared with a plain reference splitter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/licence_page.h"

namespace {

void add_line(std::string_view line, bool ended, std::vector<std::string_view>* out) {
  if (line.empty()) {
    if (ended) out->push_back(line);
    return;
  }
  for (size_t at = 0; at < line.size(); at += tv::kMaxLicenceLine)
    out->push_back(line.substr(at, tv::kMaxLicenceLine));
}

std::vector<std::string_view> reference(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] == '\r') {
      add_line(text.substr(start, i - start), true, &out);
      i += 2;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) add_line(text.substr(start), false, &out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);  // exact size
  const std::string_view text(bytes);
  std::vector<std::string_view> entries;
  size_t offset = 0;
  while (auto entry = tv::next_licence_entry(text, &offset)) {
    if (entry->size() > tv::kMaxLicenceLine) __builtin_trap();
    if (offset > text.size()) __builtin_trap();
    if (entries.size() > text.size()) __builtin_trap();  // would never end
    entries.push_back(*entry);
  }
  if (entries != reference(text)) __builtin_trap();
  return 0;
}
