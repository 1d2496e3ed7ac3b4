// A payload of the shipped shape, for measurements: 5 directories, 1302
// files holding 66,565,896 bytes (none empty, ASCII names of at most 40
// characters, the client TVMGR.exe the only .exe), which packs to an archive
// of exactly 66,617,867 bytes. Names, sizes and contents are deterministic.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::bench {

constexpr size_t kShippedFiles = 1302;
constexpr uint64_t kShippedDataBytes = 66'565'896;
constexpr uint64_t kShippedArchiveBytes = 66'617'867;
constexpr size_t kMaxShippedName = 40;

struct PlannedFile {
  std::string name;  // archive name, "\" separated
  uint64_t size = 0;
  uint64_t seed = 0;  // of its contents
};

struct ShippedPlan {
  std::vector<std::string> directories;
  std::vector<PlannedFile> files;  // TVMGR.exe last
};

inline uint64_t next_random(uint64_t& state) {  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1Dull;
}

// Archive bytes: header, directory records (name + 4), file records (name + 8 + data).
inline uint64_t planned_archive_size(const ShippedPlan& plan) {
  uint64_t size = 5;
  for (const auto& d : plan.directories) size += d.size() + 4;
  for (const auto& f : plan.files) size += f.name.size() + 8 + f.size;
  return size;
}

namespace detail {

struct Folder {
  const char* prefix;
  size_t files;
  const char* extensions[2];
};

constexpr Folder kFolders[] = {
    {"manual\\", 21, {".html", ".txt"}},
    {"manual\\english\\", 400, {".html", ".css"}},
    {"manual\\english\\images\\", 250, {".png", ".gif"}},
    {"manual\\french\\", 380, {".html", ".js"}},
    {"manual\\french\\images\\", 250, {".png", ".svg"}},
};

// Name lengths: a spread between each folder's shortest and 40 characters,
// then nudged one character at a time until the total is exactly `total`.
inline std::vector<size_t> name_lengths(const std::vector<size_t>& minimum, uint64_t total) {
  std::vector<size_t> length(minimum.size());
  uint64_t sum = 0;
  for (size_t i = 0; i < length.size(); ++i) {
    length[i] = std::clamp<size_t>(24 + (i * 7) % 17, minimum[i], kMaxShippedName);
    sum += length[i];
  }
  for (size_t i = 0; sum != total; i = (i + 1) % length.size()) {
    if (sum < total && length[i] < kMaxShippedName) ++length[i], ++sum;
    else if (sum > total && length[i] > minimum[i]) --length[i], --sum;
  }
  return length;
}

inline std::string stem(size_t index, size_t length) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz-";
  std::string s = "t" + std::to_string(10000 + index);  // unique within the tree
  while (s.size() < length) s += kLetters[(index * 31 + s.size() * 7) % 27];
  return s;
}

}  // namespace detail

inline ShippedPlan shipped_plan() {
  ShippedPlan plan;
  plan.directories = {"manual", "manual\\english", "manual\\english\\images", "manual\\french",
                      "manual\\french\\images"};
  const std::string client = "TVMGR.exe";
  const uint64_t client_size = 5'242'880 + 123'457;
  uint64_t name_total = kShippedArchiveBytes - 5 - client.size() - 8 - client_size;
  for (const auto& d : plan.directories) name_total -= d.size() + 4;
  // What is left is the documents' names, record headers and data.
  std::vector<size_t> minimum;
  std::vector<const detail::Folder*> folder_of;
  for (const auto& folder : detail::kFolders)
    for (size_t i = 0; i < folder.files; ++i) {
      // The stem is at least "t" and five digits.
      const std::string ext = folder.extensions[folder_of.size() % 2];
      minimum.push_back(std::string(folder.prefix).size() + 6 + ext.size());
      folder_of.push_back(&folder);
    }
  const uint64_t doc_data = kShippedDataBytes - client_size;
  name_total -= 8 * minimum.size() + doc_data;
  const std::vector<size_t> lengths = detail::name_lengths(minimum, name_total);

  uint64_t state = 0x7A5E1E57ull, weight_sum = 0;
  std::vector<uint64_t> weight(minimum.size());
  for (auto& w : weight) weight_sum += (w = 1 + next_random(state) % 100'000);
  uint64_t given = 0;
  for (size_t i = 0; i < minimum.size(); ++i) {
    const detail::Folder& folder = *folder_of[i];
    const std::string ext = folder.extensions[i % 2];
    const std::string prefix = folder.prefix;
    PlannedFile f;
    f.name = prefix + detail::stem(i, lengths[i] - prefix.size() - ext.size()) + ext;
    f.size = std::max<uint64_t>(1, weight[i] * doc_data / weight_sum);
    f.seed = next_random(state) | 1;
    given += f.size;
    plan.files.push_back(f);
  }
  // Rounding down leaves a remainder; the largest document takes it.
  auto largest = std::max_element(plan.files.begin(), plan.files.end(),
                                  [](const PlannedFile& a, const PlannedFile& b) { return a.size < b.size; });
  largest->size += doc_data - given;
  plan.files.push_back({client, client_size, 0x0C11E47ull});
  return plan;
}

// Deterministic contents: words of a xorshift stream, the last one cut short.
inline void fill_contents(uint64_t seed, uint8_t* out, size_t size) {
  uint64_t state = seed;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint64_t v = next_random(state);
    for (int b = 0; b < 8; ++b) out[i + b] = static_cast<uint8_t>(v >> (8 * b));
  }
  const uint64_t v = next_random(state);
  for (int b = 0; i < size; ++i, ++b) out[i] = static_cast<uint8_t>(v >> (8 * b));
}

}  // namespace tv::bench
