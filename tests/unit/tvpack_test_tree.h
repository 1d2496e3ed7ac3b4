// A temporary directory for tvpack tests, removed at the end of the test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "tests/unit/temp_dir.h"

namespace tv::test {

// Gives each test a fresh directory and removes it in the destructor; the removal ignores errors,
// so the destructor never throws.
class TempTree {
 public:
  TempTree() {
    root_ = make_temp_dir("tvpack-test-");
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // An empty relative path returns the root itself.
  std::string path(const std::string& relative = "") const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
  }
  // Creates any missing parent directories, then writes the bytes in binary mode, replacing any
  // earlier content.
  void file(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
    std::ofstream(path(relative), std::ios::binary) << bytes;
  }
  void dir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

 private:
  std::filesystem::path root_;
};

// Returns the whole file; a missing file reads as an empty string.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tv::test
