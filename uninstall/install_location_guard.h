// The test that a registered install directory is a place the uninstaller may
// empty: an absolute path to an ordinary folder, never a drive or share root,
// the Windows directory or anything inside it, nor a well-known folder or a
// folder that holds one.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tv {

enum class LocationVerdict {
  kAllowed,
  kNotAbsolute,   // relative, drive-relative ("C:x"), rooted without a drive, device path
  kUnclearName,   // ".", "..", a name Windows would rewrite (trailing dot or space, a
                  // possible short alias "NAME~1"), a stream or wildcard character
  kRoot,          // "C:\", "\\server\share"
  kSystemFolder,  // the Windows directory or inside it, a protected folder or its parent
};

struct ProtectedPlaces {
  std::u16string windows_directory;      // it and everything inside it are refused
  std::vector<std::u16string> folders;   // each, and every folder holding one, is refused
};

// The path with "/" read as "\", repeated separators collapsed and trailing
// ones dropped ("c:/Apps//Lexor\" gives "c:\Apps\Lexor"); nullopt when it is
// not an absolute drive or share path.
std::optional<std::u16string> canonical_path(std::u16string_view path);

// Decides whether location may be emptied. On kAllowed, *canonical (when not
// null) receives the canonical path, which names the same folder on Windows.
LocationVerdict check_install_location(std::u16string_view location,
                                       const ProtectedPlaces& places,
                                       std::u16string* canonical = nullptr);

// True when the parent's listing shows the canonical directory as a link
// (junction, symbolic link, mount point): emptying it would empty another
// place. False when it is not, or when the parent cannot be listed.
bool directory_is_link(Files& files, std::u16string_view canonical);

// Equal as Windows compares folder names: A to Z folded, and the capitals of
// Latin-1, Latin Extended-A, Greek and Cyrillic folded too.
bool folder_name_equal(std::u16string_view a, std::u16string_view b);

}  // namespace tv
