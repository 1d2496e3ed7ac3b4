/*
 * Decides whether a registered install directory may be emptied. It splits the path with its own
 * rules into a root and folder names, then compares names with case folding in the Windows manner.
 * check_install_location refuses unparsable, ambiguous and root paths before testing protected
 * places. That test also covers a drive reached through its administrative share, and ADMIN$.
 * canonical_path rebuilds the path from the same split, and directory_is_link reads the parent's
 * listing through Files.
 */
#include "uninstall/install_location_guard.h"

#include <algorithm>

#include "platform/win_types.h"

namespace tv {

namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }
bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t fold(char16_t c) {
  // Each unit folds on its own, one unit to one unit. ASCII capitals gain 0x20, so 'Q' becomes
  // 'q'; in the two-step ranges an even or odd capital becomes the unit after it.
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  const bool even = (c & 1) == 0;
  if ((c >= 0x100 && c <= 0x137 && even) || (c >= 0x14A && c <= 0x177 && even) ||
      (c >= 0x139 && c <= 0x148 && !even) || (c >= 0x179 && c <= 0x17E && !even))
    return static_cast<char16_t>(c + 1);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

// An absolute path taken apart: its root ("C:" or "\\server\share") and its
// folder names, none empty.
struct SplitPath {
  std::u16string root;
  std::vector<std::u16string> names;
  // Empty for drive paths; the ADMIN$ test and drive_alias read it.
  std::u16string share;  // for "\\server\share" paths
};

std::vector<std::u16string> split_names(std::u16string_view rest) {
  std::vector<std::u16string> names;
  size_t start = 0;
  // Using <= takes a last name that has no trailing separator. Empty runs are skipped, so "\a//b\"
  // gives {"a", "b"}.
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    if (end > start) names.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// "\\server\share": both names present and neither a device namespace ("\\?\",
// "\\.\"), whose paths escape every comparison made here.
std::optional<SplitPath> split_share(std::u16string_view path) {
  const size_t server_end = std::find_if(path.begin() + 2, path.end(), is_separator) - path.begin();
  // server_end == 2 means an empty server name, and server_end == size means "\\host" with no
  // share at all.
  if (server_end == 2 || server_end == path.size()) return std::nullopt;
  const std::u16string_view server = path.substr(2, server_end - 2);
  if (server == u"?" || server == u".") return std::nullopt;
  const size_t share_start = server_end + 1;
  const size_t share_end =
      std::find_if(path.begin() + share_start, path.end(), is_separator) - path.begin();
  // An empty share, as in "\\host\\x", is refused.
  if (share_end == share_start) return std::nullopt;
  SplitPath split;
  split.share = path.substr(share_start, share_end - share_start);
  // The root is rebuilt with backslashes whichever separators the input used.
  split.root = u"\\\\";
  split.root.append(server).append(u"\\").append(split.share);
  split.names = split_names(path.substr(share_end));
  return split;
}

std::optional<SplitPath> split_path(std::u16string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return split_share(path);
  // Refuses drive-relative "C:x" and rooted "\x" paths.
  if (path.size() < 3 || !is_drive_letter(path[0]) || path[1] != u':' || !is_separator(path[2]))
    return std::nullopt;
  return SplitPath{std::u16string(path.substr(0, 2)), split_names(path.substr(3)), {}};
}

// A name that Windows reads as something else than the folder it spells.
bool unclear_name(std::u16string_view name) {
  if (name == u"." || name == u"..") return true;
  // name is never empty here: split_names keeps no empty names and split_share refuses an empty
  // share.
  if (name.back() == u'.' || name.back() == u' ') return true;  // stripped by Windows
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // A colon also marks an alternate data stream, so it is refused with the wildcards and control
    // characters.
    if (c < 0x20 || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
      return true;
    // "PROGRA~1" may be the short alias of a protected folder.
    if (c == u'~' && i + 1 < name.size() && name[i + 1] >= u'0' && name[i + 1] <= u'9')
      return true;
  }
  return false;
}

std::u16string join(const SplitPath& split) {
  std::u16string text = split.root;
  // Only a bare root gets a separator: "C:" becomes "C:\", while "C:\Apps" has none at its end.
  if (split.names.empty()) text += u'\\';
  for (const std::u16string& name : split.names) text.append(u"\\").append(name);
  return text;
}

// True when outer is inner or one of its parents.
bool holds(const SplitPath& outer, const SplitPath& inner) {
  // Names are compared whole, not as a string prefix, so "C:\App" does not hold "C:\Apps".
  if (!folder_name_equal(outer.root, inner.root) || outer.names.size() > inner.names.size())
    return false;
  for (size_t i = 0; i < outer.names.size(); ++i)
    if (!folder_name_equal(outer.names[i], inner.names[i])) return false;
  return true;
}

// The same place seen through a drive's administrative share: "\\host\C$\x"
// is "C:\x" of that host, which may be this one.
std::optional<SplitPath> drive_alias(const SplitPath& location) {
  const std::u16string& share = location.share;
  if (share.size() != 2 || !is_drive_letter(share[0]) || share[1] != u'$') return std::nullopt;
  // "\\host\c$\Windows" becomes "c:\Windows". The host is dropped, so every host's administrative
  // share is tested like local drives.
  return SplitPath{std::u16string{share[0], u':'}, location.names, {}};
}

bool is_protected(const SplitPath& location, const ProtectedPlaces& places) {
  if (auto windows = split_path(places.windows_directory)) {
    // The Windows directory is refused from both sides: "C:\Windows\Temp" lies inside it, and any
    // parent holds it. An unparsable entry is skipped.
    if (holds(*windows, location) || holds(location, *windows)) return true;
  }
  for (const std::u16string& folder : places.folders) {
    auto split = split_path(folder);
    // A protected folder refuses itself and its parents only. "C:\Program Files\Lexor" passes when
    // "C:\Program Files" is listed.
    if (split && holds(location, *split)) return true;
  }
  return false;
}

bool is_system_place(const SplitPath& location, const ProtectedPlaces& places) {
  // ADMIN$ is the Windows directory of its host.
  if (folder_name_equal(location.share, u"ADMIN$")) return true;
  // The alias is tested in addition to the share path itself.
  if (auto alias = drive_alias(location); alias && is_protected(*alias, places)) return true;
  return is_protected(location, places);
}

}  // namespace

bool folder_name_equal(std::u16string_view a, std::u16string_view b) {
  // Lengths must match because fold maps each unit to exactly one unit.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::optional<std::u16string> canonical_path(std::u16string_view path) {
  auto split = split_path(path);
  if (!split) return std::nullopt;
  return join(*split);
}

LocationVerdict check_install_location(std::u16string_view location,
                                       const ProtectedPlaces& places, std::u16string* canonical) {
  auto split = split_path(location);
  if (!split) return LocationVerdict::kNotAbsolute;
  // Unclear names are tested before the root check, so "C:\." gives kUnclearName rather than
  // kRoot; *canonical is written only on kAllowed.
  if (!split->share.empty() && unclear_name(split->share)) return LocationVerdict::kUnclearName;
  for (const std::u16string& name : split->names)
    if (unclear_name(name)) return LocationVerdict::kUnclearName;
  if (split->names.empty()) return LocationVerdict::kRoot;
  if (is_system_place(*split, places)) return LocationVerdict::kSystemFolder;
  if (canonical) *canonical = join(*split);
  return LocationVerdict::kAllowed;
}

bool directory_is_link(Files& files, std::u16string_view canonical) {
  auto split = split_path(canonical);
  if (!split || split->names.empty()) return false;
  const std::u16string name = split->names.back();
  split->names.pop_back();
  std::u16string parent = split->root;
  for (const std::u16string& part : split->names) parent.append(u"\\").append(part);
  std::vector<DirEntry> entries;
  if (files.list_directory(parent, &entries) != win_error::kSuccess) return false;
  // The listed name is matched with folder_name_equal, so a listing that differs only in case
  // still finds the folder.
  return std::any_of(entries.begin(), entries.end(), [&](const DirEntry& entry) {
    return folder_name_equal(entry.name, name) && (entry.attributes & attr::kReparsePoint) != 0;
  });
}

}  // namespace tv
