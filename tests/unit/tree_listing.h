// One listing of a real directory tree for the native tests: every entry
// under a root, links not followed, with a hash of each file's bytes, so a
// test can prove what changed and what did not.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace tv::testing {

inline uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Relative path (with "/") to "dir", "link -> target" or "file <size> <hash>".
inline std::map<std::string, std::string> tree_listing(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> listing;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink()) {
      listing[name] = "link -> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      listing[name] = "dir";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), {});
      listing[name] = "file " + std::to_string(content.size()) + " " + std::to_string(fnv1a(content));
    }
  }
  return listing;
}

}  // namespace tv::testing
