// Real directory trees under a temporary root for the uninstaller's tests:
// building them through Windows paths, and a full listing with content hashes
// to prove what changed and what did not.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/host/host_files.h"
#include "platform/text.h"
#include "tests/unit/temp_dir.h"
#include "tests/unit/tree_listing.h"

namespace tv::testing {

namespace fs = std::filesystem;

class TempRoot {
 public:
  TempRoot() {
    path_ = test::make_temp_dir("tv-uninstall-");
  }
  ~TempRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);  // removes links, never their targets
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_file(const HostFiles& files, std::u16string_view windows_path,
                       const std::string& content) {
  const fs::path path = files.host_path(windows_path);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline void make_directory(const HostFiles& files, std::u16string_view windows_path) {
  fs::create_directories(files.host_path(windows_path));
}

inline bool exists(const HostFiles& files, std::u16string_view windows_path) {
  return fs::exists(fs::symlink_status(files.host_path(windows_path)));
}

// Every entry under root, links not followed (see tree_listing.h).
inline std::map<std::string, std::string> snapshot(const std::string& root) {
  return tree_listing(root);
}

}  // namespace tv::testing
