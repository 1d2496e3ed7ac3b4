// Writes a payload tree of the shipped shape (see shipped_tree.h) under DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/shipped_tree.h"

namespace {

std::string host_path(const std::string& root, std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return root + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_shipped_tree DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  const tv::bench::ShippedPlan plan = tv::bench::shipped_plan();
  std::error_code error;
  std::filesystem::create_directories(root, error);
  for (const auto& d : plan.directories) std::filesystem::create_directories(host_path(root, d), error);
  std::vector<uint8_t> buffer;
  for (const auto& f : plan.files) {
    buffer.resize(f.size);
    tv::bench::fill_contents(f.seed, buffer.data(), buffer.size());
    std::ofstream out(host_path(root, f.name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (!out) {
      std::fprintf(stderr, "gen_shipped_tree: cannot write %s\n", host_path(root, f.name).c_str());
      return 1;
    }
  }
  std::printf("%zu directories, %zu files, %llu bytes of data; packs to %llu bytes\n", plan.directories.size(),
              plan.files.size(), static_cast<unsigned long long>(tv::bench::kShippedDataBytes),
              static_cast<unsigned long long>(tv::bench::planned_archive_size(plan)));
  return 0;
}
