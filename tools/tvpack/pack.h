// `tvpack pack`: a directory tree into a payload archive, deterministically.
#pragma once
#include <string>
#include <vector>

namespace tv::tvpack {

struct PackOptions {
  // Top-level files (names as on disk) to store last, in this order. When
  // empty, the top-level files whose names end in ".exe" (any case) go last.
  std::vector<std::string> last;
  // Show a progress line on stderr while packing a big tree.
  bool progress = false;
};

struct PackStats {
  size_t directories = 0;
  size_t files = 0;
  uint64_t data_bytes = 0;
  uint64_t archive_bytes = 0;
};

// Packs the tree under dir into out: names sorted bytewise (so every
// directory comes before what it holds), no time stamps or owners, then the
// `last` files. Refuses, naming the file, anything that the archive or
// Windows cannot hold. The archive is written to a temporary file and renamed
// over out, so a failure never leaves a partial archive. Returns false with a
// one-line reason in *error.
bool pack_tree(const std::string& dir, const std::string& out, const PackOptions& options,
               std::string* error, PackStats* stats = nullptr);

}  // namespace tv::tvpack
