#include "payload/archive_name.h"

#include "platform/text.h"

namespace tv {
namespace {

// Windows strips trailing dots and spaces from a path component, so a
// component made only of them can turn into "", "." or "..".
bool only_dots_and_spaces(std::string_view component) {
  return component.find_first_not_of(". ") == std::string_view::npos;
}

bool component_is_safe(std::string_view component) {
  return !component.empty() && component.find(':') == std::string_view::npos &&
         !only_dots_and_spaces(component) && !is_reserved_device_name(component);
}

}  // namespace

bool is_reserved_device_name(std::string_view component) {
  // The device is matched on the part before the first dot, trailing spaces ignored.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (ascii_iequal(base, device)) return true;
  if (base.size() != 4) return false;
  const std::string_view stem = base.substr(0, 3);
  if (!ascii_iequal(stem, "COM") && !ascii_iequal(stem, "LPT")) return false;
  const unsigned char digit = static_cast<unsigned char>(base[3]);
  // Superscript one, two and three (Latin-1 0xB9, 0xB2, 0xB3) count as digits too.
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool archive_name_is_safe(std::string_view name, bool is_directory) {
  if (name.empty()) return is_directory;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    if (!component_is_safe(name.substr(start, end - start))) return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

}  // namespace tv
