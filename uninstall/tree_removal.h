// Removal of an installed tree: depth first, deleting every file it can and
// every directory that is empty once its contents are gone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace tv {

// Size in UTF-16 units, terminator included, of every path the removal
// composes: 1023 characters of directory, "\*" and the terminator.
constexpr size_t kTreePathUnits = 1026;

// True when the directory's listing pattern ("<directory>\*") fits
// kTreePathUnits; a directory that does not fit is never listed.
bool tree_directory_fits(std::u16string_view directory);

// Removes what it can under directory, then the directory itself if empty.
// Directories whose names begin with "." stay with their contents; a link
// (junction, symbolic link, mount point) is removed itself and never entered;
// an entry whose composed path would not fit kTreePathUnits stays. Returns 0,
// or the Windows error when the directory cannot be listed at all (nothing
// touched; 206 when its listing pattern does not fit).
uint32_t remove_tree(Files& files, std::u16string_view directory);

}  // namespace tv
