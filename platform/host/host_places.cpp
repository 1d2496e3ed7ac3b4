/*
 * Resolves Windows paths against the host tree as Windows would see them. matched_path finds each
 * component by its exact name, or else by a case-insensitive match in its folder. resolve then
 * lstats the result and uses realpath to follow the last link or keep it, and windows_path turns
 * the host path back into a Windows path. A result outside a drive or share under the real root
 * answers access denied.
 */
#include "platform/host/host_places.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/text.h"
#include "platform/upcase_table.h"
#include "platform/win_types.h"

namespace tv {

namespace {

std::string real_path(const std::string& path) {
  // realpath with a null buffer allocates its result, which the unique_ptr frees; an empty string
  // means realpath failed.
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// "ROOT/C/x/y" back to "C:\x\y" and "ROOT/UNC/s/sh/x" to "\\s\sh\x"; empty
// when the path is not on a drive or share under the root.
std::u16string windows_path(const std::string& root, const std::string& path) {
  // Requires a slash right after the root and at least one character after it.
  if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
      path[root.size()] != '/')
    return {};
  std::u16string rest = from_utf8(path.substr(root.size() + 1));
  for (char16_t& c : rest)
    if (c == u'/') c = u'\\';
  const size_t first = rest.find(u'\\');
  const std::u16string top = rest.substr(0, first);
  const std::u16string after = first == std::u16string::npos ? u"" : rest.substr(first);
  if (top.size() == 1 && top[0] >= u'A' && top[0] <= u'Z')
    return top + u":" + (after.empty() ? u"\\" : after);
  if (top != u"UNC" || after.size() < 2) return {};
  const size_t server_end = after.find(u'\\', 1);
  // A share needs a server and something after it. For example, "UNC/s" is refused and "UNC/s/sh"
  // becomes "\\s\sh".
  if (server_end == std::u16string::npos || server_end + 1 >= after.size()) return {};
  return u"\\" + after;
}

}  // namespace

// The host path with each name found as Windows finds it: the entry of that
// exact name, else the first of its folder equal ignoring case; the names
// after the first one found neither way are kept as given.
std::string HostPlaces::matched_path(std::u16string_view path) {
  const std::string& root = files_.root();
  const std::string host = files_.host_path(path);
  std::string current = root;
  size_t start = root.size() + 1;
  while (start <= host.size()) {
    size_t end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
    const std::string name = host.substr(start, end - start);
    struct stat st {};
    std::string found = current + "/" + name;
    if (::lstat(found.c_str(), &st) != 0) {
      DIR* dir = ::opendir(current.c_str());
      std::string match;
      while (dir != nullptr && match.empty()) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (same_name(from_utf8(entry->d_name), from_utf8(name))) match = entry->d_name;
      }
      if (dir != nullptr) ::closedir(dir);
      // Once a component is found neither way, the rest of the path is kept as given, so the lstat
      // in resolve reports it missing.
      if (match.empty()) return found + host.substr(end);
      found = current + "/" + match;
    }
    current = found;
    start = end + 1;
  }
  return current;
}

bool HostPlaces::same_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (windows_upper(a[i]) != windows_upper(b[i])) return false;
  return true;
}

uint32_t HostPlaces::resolve(std::u16string_view path, bool follow_last, ResolvedPath* out) {
  *out = ResolvedPath{};
  if (fault)
    if (uint32_t e = fault(path)) return e;
  // The root is resolved as well, because windows_path compares resolved paths against it by
  // prefix.
  const std::string root = real_path(files_.root());
  const std::string host = matched_path(path);
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0) {
    // A failing lstat yields path-not-found on ENOTDIR, or on ENOENT with an unreadable parent;
    // any other failure yields file-not-found.
    const bool parent_missing = errno == ENOTDIR || (errno == ENOENT && [&] {
      struct stat parent {};
      const size_t slash = host.find_last_of('/');
      return slash != std::string::npos && ::stat(host.substr(0, slash).c_str(), &parent) != 0;
    }());
    return parent_missing ? win_error::kPathNotFound : win_error::kFileNotFound;
  }
  std::string resolved;
  if (follow_last) {
    resolved = real_path(host);
    // A link to nothing, followed, is missing, as Windows answers.
    if (resolved.empty() && errno == ENOENT) return win_error::kFileNotFound;
  } else {
    // Without following, only the parent is resolved and the last name is kept, so a link is
    // reported as itself.
    const size_t slash = host.find_last_of('/');
    const std::string parent = real_path(host.substr(0, slash));
    if (!parent.empty()) resolved = parent + host.substr(slash);
    out->is_link = S_ISLNK(st.st_mode);
  }
  out->path = windows_path(root, resolved);
  // Also catches a failed realpath and a link that led out of the root. out is cleared so that no
  // partial result is left behind.
  if (out->path.empty()) {
    *out = ResolvedPath{};
    return win_error::kAccessDenied;
  }
  return win_error::kSuccess;
}

}  // namespace tv
