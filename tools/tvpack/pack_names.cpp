/*
 * Converts Linux UTF-8 file names to the archive's one byte per character and tests each name
 * against Windows naming rules and the run's path limit under the default install directory. The
 * functions share no state; the scanner converts a name with to_archive_bytes first, then checks
 * the converted bytes with the others.
 */
#include "tools/tvpack/pack_names.h"

#include "payload/archive_name.h"
#include "payload/install_paths.h"
#include "platform/text.h"
#include "product/release.h"

namespace tv::tvpack {

bool to_archive_bytes(std::string_view utf8, std::string* out) {
  // On a false return, *out keeps the bytes converted before the offending character.
  out->clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      *out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Only the two-byte forms C2 and C3 encode U+0080 to U+00FF.
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return false;
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    if ((next & 0xC0) != 0x80) return false;
    *out += static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
    i += 2;
  }
  return true;
}

std::string component_problem(std::string_view component) {
  for (unsigned char c : component) {
    if (c < 0x20) return "holds a control character, which Windows forbids in names";
    if (std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos)
      return std::string("holds '") + static_cast<char>(c) + "', which Windows forbids in names";
  }
  if (is_reserved_device_name(component)) return "is a name Windows reserves for a device";
  if (!component.empty() && (component.back() == '.' || component.back() == ' '))
    return "ends in a dot or a space, which Windows drops";
  return {};
}

std::string length_problem(std::string_view name) {
  // The name is measured where it would be installed under the default directory, not as its own
  // length.
  const size_t target =
      install_path(install_directory_from_text(release::kDefaultInstallDirectory), widen(name)).size();
  if (target <= kMaxRunPath) return {};
  return "would be installed at a path of " + std::to_string(target) + " characters (the limit is " +
         std::to_string(kMaxRunPath) + ")";
}

std::string fold_case(std::string_view name) {
  std::string out(name);
  // Each byte goes through the constexpr char overload.
  for (char& ch : out) ch = fold_case(ch);
  return out;
}

}  // namespace tv::tvpack
