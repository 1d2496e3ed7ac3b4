#include "uninstall/tree_removal.h"

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace tv {

namespace {

bool has(const DirEntry& entry, uint32_t attribute) {
  return (entry.attributes & attribute) != 0;
}

// A name that would make "<directory>\<name>" mean a different place: empty,
// a step to itself or up, or one carrying a separator or a stream colon (a
// Linux name may hold a backslash; Windows never lists such names).
bool unsafe_name(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return true;
  return name.find_first_of(u"\\/:") != std::u16string_view::npos;
}

void remove_entry(Files& files, std::u16string_view directory, const DirEntry& entry) {
  const bool is_directory = has(entry, attr::kDirectory);
  if (is_directory && entry.name.front() == u'.') return;
  std::u16string path;
  path.reserve(directory.size() + 1 + entry.name.size());
  path.append(directory).append(u"\\").append(entry.name);
  // "%s\%s" with its terminator must fit; a longer path is never cut into
  // another one, the entry simply stays.
  if (path.size() + 1 > kTreePathUnits) return;
  if (has(entry, attr::kReparsePoint)) {
    // The link goes, its target is never reached.
    if (is_directory) files.remove_directory(path);
    else files.delete_file(path);
    return;
  }
  if (is_directory) remove_tree(files, path);
  else files.delete_file(path);
}

}  // namespace

bool tree_directory_fits(std::u16string_view directory) {
  return directory.size() + 2 + 1 <= kTreePathUnits;
}

uint32_t remove_tree(Files& files, std::u16string_view directory) {
  // The path bound also bounds the depth: each level adds at least two units.
  if (!tree_directory_fits(directory)) return win_error::kFilenameExcedRange;
  std::vector<DirEntry> entries;
  if (const uint32_t error = files.list_directory(directory, &entries)) return error;
  for (const DirEntry& entry : entries)
    if (!unsafe_name(entry.name)) remove_entry(files, directory, entry);
  files.remove_directory(directory);
  return win_error::kSuccess;
}

}  // namespace tv
