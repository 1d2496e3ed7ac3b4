#include "location/place_rule.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "location/profile_folders.h"
#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {

namespace {

constexpr auto kSeparator = [](char16_t c) { return is_separator(c); };

bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// An absolute path taken apart: its root ("C:" or "\\server\share") and its
// folder names, none empty.
struct SplitPath {
  std::u16string root;
  std::vector<std::u16string> names;
  std::u16string server, share;  // for "\\server\share" paths
};

std::vector<std::u16string> split_names(std::u16string_view rest) {
  std::vector<std::u16string> names;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    if (end > start) names.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// "\\server\share": both names present and neither a device namespace ("\\?\",
// "\\.\"), whose paths escape the rules Windows applies to spellings.
std::optional<SplitPath> split_share(std::u16string_view path) {
  const size_t server_end = std::find_if(path.begin() + 2, path.end(), kSeparator) - path.begin();
  if (server_end == 2 || server_end == path.size()) return std::nullopt;
  const std::u16string_view server = path.substr(2, server_end - 2);
  if (server == u"?" || server == u".") return std::nullopt;
  const size_t share_start = server_end + 1;
  const size_t share_end =
      std::find_if(path.begin() + share_start, path.end(), kSeparator) - path.begin();
  if (share_end == share_start) return std::nullopt;
  SplitPath split;
  split.server = server;
  split.share = path.substr(share_start, share_end - share_start);
  split.root = u"\\\\";
  split.root.append(server).append(u"\\").append(split.share);
  split.names = split_names(path.substr(share_end));
  return split;
}

std::optional<SplitPath> split_path(std::u16string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return split_share(path);
  if (path.size() < 3 || !is_drive_letter(path[0]) || path[1] != u':' || !is_separator(path[2]))
    return std::nullopt;
  return SplitPath{std::u16string(path.substr(0, 2)), split_names(path.substr(3)), {}, {}};
}

// The root and the first count names, "C:\" for the root alone.
std::u16string join(const SplitPath& split, size_t count) {
  std::u16string text = split.root;
  if (count == 0) text += u'\\';
  for (size_t i = 0; i < count; ++i) text.append(u"\\").append(split.names[i]);
  return text;
}

// A name that Windows reads as another one than it spells.
bool unclear_name(std::u16string_view name) {
  if (name == u"." || name == u"..") return true;
  if (name.back() == u'.' || name.back() == u' ') return true;  // stripped by Windows
  for (const char16_t c : name)
    if (c < 0x20 || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
      return true;
  return false;
}

// The same place seen through a drive's administrative share: "\\host\C$\x"
// is "C:\x" of that host, which may be this one.
std::optional<SplitPath> drive_alias(const SplitPath& location) {
  const std::u16string& share = location.share;
  if (share.size() != 2 || !is_drive_letter(share[0]) || share[1] != u'$') return std::nullopt;
  return SplitPath{std::u16string{share[0], u':'}, location.names, {}, {}};
}

// Errors that mean "nothing there": the walk goes on to the parent. A name
// the file system cannot hold (longer than a name may be) names nothing either.
bool is_missing(uint32_t error) {
  constexpr uint32_t kInvalidDrive = 15, kNotReady = 21, kBadNetPath = 53, kBadNetName = 67,
                     kInvalidName = 123;
  return error == win_error::kFileNotFound || error == win_error::kPathNotFound ||
         error == kInvalidDrive || error == kNotReady || error == kBadNetPath ||
         error == kBadNetName || error == kInvalidName || error == win_error::kFilenameExcedRange;
}

// A place of the system that a location touches, and how.
struct SystemTouch {
  bool windows_directory = false;
  SystemRelation relation = SystemRelation::kIs;
  PlaceKind kind = PlaceKind::kSystem;
  std::u16string place;
};

// The refused places taken apart, each as spelled and as resolved.
class Refused {
 public:
  Refused(Places& places, const ProtectedPlaces& refused) : places_(places) {
    add(trees_, refused.windows_directory, PlaceKind::kSystem, true);
    for (const std::u16string& folder : refused.folders)
      add(folders_, folder, PlaceKind::kSystem, true);
    // After the machine's folders, so a place both name keeps its name. The
    // well-known folders of a profile that is not there cannot be reached by
    // a resolved path either: they are compared as spelled only.
    for (const std::u16string& profile : refused.profiles) {
      const bool there = add(folders_, profile, PlaceKind::kProfile, true);
      std::u16string folder = profile;
      while (!folder.empty() && is_separator(folder.back())) folder.pop_back();
      folder += u'\\';
      for (const std::u16string_view name : kProfileFolders)
        add(folders_, folder + std::u16string(name), PlaceKind::kProfileFolder, there);
    }
  }

  // The spelling's verdict for a path; the file system is not asked. On
  // kSystemFolder, touch says which place and how.
  PlaceVerdict verdict(const std::optional<SplitPath>& split, SystemTouch* touch) {
    if (!split) return PlaceVerdict::kNotAbsolute;
    if (!split->share.empty() && (unclear_name(split->server) || unclear_name(split->share)))
      return PlaceVerdict::kUnclearName;
    for (const std::u16string& name : split->names)
      if (unclear_name(name)) return PlaceVerdict::kUnclearName;
    if (split->names.empty()) return PlaceVerdict::kRoot;
    if (auto found = system_place(*split)) {
      *touch = std::move(*found);
      return PlaceVerdict::kSystemFolder;
    }
    return PlaceVerdict::kAllowed;
  }

 private:
  struct Entry {
    SplitPath split;       // as spelled, or as the file system resolves it
    std::u16string name;   // as the machine names it
    PlaceKind kind;
  };

  // An unusable entry (empty, relative, a device path) protects nothing. The
  // machine names many places twice (a folder and its variable): a place
  // already listed keeps its first name, as the first match would anyway, and
  // is not resolved again (each resolve is a round trip to the file system).
  // False when the place was resolved and is not there.
  bool add(std::vector<Entry>& to, std::u16string_view path, PlaceKind kind, bool resolve) {
    auto split = split_path(path);
    if (!split) return false;
    if (listed(to, *split)) return true;
    to.push_back({*split, std::u16string(path), kind});
    if (!resolve) return false;
    ResolvedPath resolved;
    if (places_.resolve(join(*split, split->names.size()), true, &resolved) != win_error::kSuccess)
      return false;
    if (auto other = split_path(resolved.path); other && !listed(to, *other))
      to.push_back({*other, std::u16string(path), kind});
    return true;
  }

  bool listed(const std::vector<Entry>& in, const SplitPath& split) {
    for (const Entry& entry : in)
      if (holds(entry.split, split) && holds(split, entry.split)) return true;
    return false;
  }

  // True when outer is inner or one of its parents.
  bool holds(const SplitPath& outer, const SplitPath& inner) {
    if (outer.names.size() > inner.names.size() || !places_.same_name(outer.root, inner.root))
      return false;
    for (size_t i = 0; i < outer.names.size(); ++i)
      if (!places_.same_name(outer.names[i], inner.names[i])) return false;
    return true;
  }

  // The Windows directory, then the folders; each exact match before any
  // other, so "C:\Users" is named as itself rather than as Public's parent.
  std::optional<SystemTouch> refused_here(const SplitPath& location) {
    for (const bool exact : {true, false}) {
      for (const Entry& tree : trees_) {
        const bool is = holds(tree.split, location) && holds(location, tree.split);
        if (exact && is) return touch(true, SystemRelation::kIs, tree);
        if (!exact && holds(tree.split, location)) return touch(true, SystemRelation::kInside, tree);
        if (!exact && holds(location, tree.split)) return touch(true, SystemRelation::kHolds, tree);
      }
      for (const Entry& folder : folders_) {
        const bool is = holds(folder.split, location) && holds(location, folder.split);
        if (exact && is) return touch(false, SystemRelation::kIs, folder);
        if (!exact && holds(location, folder.split))
          return touch(false, SystemRelation::kHolds, folder);
      }
    }
    return std::nullopt;
  }

  static SystemTouch touch(bool windows_directory, SystemRelation relation, const Entry& entry) {
    return SystemTouch{windows_directory, relation, entry.kind, entry.name};
  }

  std::optional<SystemTouch> system_place(const SplitPath& location) {
    // ADMIN$ is the Windows directory of its host.
    if (places_.same_name(location.share, u"ADMIN$")) {
      const bool is = location.names.empty();
      return SystemTouch{true, is ? SystemRelation::kIs : SystemRelation::kInside,
                         PlaceKind::kSystem, location.root};
    }
    if (auto alias = drive_alias(location))
      if (auto found = refused_here(*alias)) return found;
    return refused_here(location);
  }

  Places& places_;
  std::vector<Entry> trees_;
  std::vector<Entry> folders_;
};

struct Resolution {
  uint32_t error = win_error::kSuccess;
  std::u16string path;
  bool is_link = false;
};

// The folder itself when it exists (its last name not followed), else its
// deepest existing parent (followed) with the missing names after it; the
// spelling itself when not even the root exists. A parent that is a link to
// nothing leads nowhere anyone can tell: the link could be pointed anywhere.
Resolution resolve_existing(Places& places, const SplitPath& split) {
  const size_t all = split.names.size();
  for (size_t count = all + 1; count-- > 0;) {
    ResolvedPath found;
    const std::u16string path_here = join(split, count);
    const uint32_t error = places.resolve(path_here, count != all, &found);
    if (is_missing(error) && count != all &&
        places.resolve(path_here, false, &found) == win_error::kSuccess)
      return {win_error::kPathNotFound, {}, false};
    if (is_missing(error)) continue;
    if (error != win_error::kSuccess) return {error, {}, false};
    std::u16string path = std::move(found.path);
    if (count < all) {
      while (!path.empty() && is_separator(path.back())) path.pop_back();
      for (size_t i = count; i < all; ++i) path.append(u"\\").append(split.names[i]);
    }
    return {win_error::kSuccess, std::move(path), count == all && found.is_link};
  }
  return {win_error::kSuccess, join(split, all), false};
}

PlaceDecision with_touch(PlaceDecision decision, const SystemTouch& touch) {
  if (decision.verdict != PlaceVerdict::kSystemFolder) return decision;
  decision.windows_directory = touch.windows_directory;
  decision.relation = touch.relation;
  decision.kind = touch.kind;
  decision.place = touch.place;
  return decision;
}

}  // namespace

ProtectedPlaces refused_places(Places& places, std::u16string_view all_users_desktop) {
  ProtectedPlaces refused = places.protected_places();
  refused.folders.emplace_back(all_users_desktop);
  return refused;
}

namespace {

PlaceDecision decide_with(Refused& rule, std::u16string_view location, Places& places) {
  const std::optional<SplitPath> split = split_path(location);
  PlaceDecision decision;
  SystemTouch touch;
  decision.verdict = rule.verdict(split, &touch);
  if (decision.verdict != PlaceVerdict::kAllowed) return with_touch(std::move(decision), touch);

  Resolution resolution = resolve_existing(places, *split);
  if (resolution.error != win_error::kSuccess) {
    decision.verdict = PlaceVerdict::kUnresolved;
    return decision;
  }
  decision.resolved = std::move(resolution.path);
  if (resolution.is_link) {
    decision.verdict = PlaceVerdict::kLink;
    return decision;
  }
  decision.verdict = rule.verdict(split_path(decision.resolved), &touch);
  // A final path this rule cannot read is a place nobody can vouch for.
  if (decision.verdict == PlaceVerdict::kNotAbsolute) decision.verdict = PlaceVerdict::kUnresolved;
  return with_touch(std::move(decision), touch);
}

}  // namespace

PlaceDecision decide_place(std::u16string_view location, Places& places,
                           const ProtectedPlaces& refused) {
  return decide_place({location}, places, refused);
}

PlaceDecision decide_place(std::initializer_list<std::u16string_view> spellings, Places& places,
                           const ProtectedPlaces& refused) {
  Refused rule(places, refused);
  PlaceDecision decision;
  for (const std::u16string_view spelling : spellings) {
    decision = decide_with(rule, spelling, places);
    if (decision.verdict != PlaceVerdict::kAllowed) break;
  }
  return decision;
}

}  // namespace tv
