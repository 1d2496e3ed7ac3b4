#include "tools/tvpack/install_check.h"

#include <memory>
#include <unordered_map>

#include "install/location_refusal.h"
#include "location/place_rule.h"
#include "payload/install_paths.h"
#include "platform/host/host_files.h"
#include "platform/host/host_places.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "tools/tvpack/pack_names.h"

namespace tv::tvpack {
namespace {

enum class Entry { kDirectory, kFile };

std::string quoted(std::string_view name) { return "\"" + to_utf8(widen(name)) + "\""; }

// Folds name as the model keys it: Windows' case rule for the archive's
// 8-bit names, every separator as a backslash. A prefix of the result that
// ends before a separator is the key of that folder.
void fold_key(std::string_view name, std::string* key) {
  key->assign(name);
  for (char& ch : *key) ch = is_separator(ch) ? '\\' : fold_case(ch);
}

// Looked up by the views of one folded key, without a string per lookup.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// The install directory as the run sees it after the Install press.
class Model {
 public:
  Model() { entries_.emplace("tvsetup.exe", Entry::kFile); }

  // "" when the record would be written, else why not; updates the model.
  std::string apply(const ArchiveRecord& record, std::u16string_view directory) {
    if (directory.size() + 1 + record.name.size() > kMaxRunPath) {
      const std::u16string path = install_path(directory, record.name);
      return "its path " + to_utf8(path) + " has " + std::to_string(path.size()) +
             " characters, over the installer's limit of " + std::to_string(kMaxRunPath);
    }
    const std::string_view name = record.raw_name;
    if (name.empty()) return {};  // the install directory itself
    fold_key(name, &key_);
    size_t start = 0;
    for (size_t end = 0;; ++end) {
      if (end < name.size() && !is_separator(name[end])) continue;
      if (std::string why = component_problem(name.substr(start, end - start)); !why.empty())
        return "its name part " + quoted(name.substr(start, end - start)) + " " + why;
      if (end == name.size()) break;
      const auto it = entries_.find(std::string_view(key_).substr(0, end));
      if (it == entries_.end())
        return "its folder " + quoted(name.substr(0, end)) +
               " has no directory record before it (Windows error 3, the path is not found)";
      if (it->second != Entry::kDirectory)
        return "its folder " + quoted(name.substr(0, end)) + " is a file (Windows error 3, the path is not found)";
      start = end + 1;
    }
    const auto it = entries_.find(std::string_view(key_));
    if (record.kind == ArchiveRecord::Kind::kDirectory) {
      // CreateDirectoryW answers 183 over a file; the run goes on.
      if (it == entries_.end()) entries_.emplace(key_, Entry::kDirectory);
      return {};
    }
    if (it != entries_.end() && it->second == Entry::kDirectory)
      return "a directory of that name is already there (Windows error 5, access denied)";
    if (key_ == "tvsetup.exe")
      return "it would replace the uninstaller copy tvsetup.exe that the installation writes first";
    if (it == entries_.end()) entries_.emplace(key_, Entry::kFile);
    return {};
  }

 private:
  // By folded path; looked up, never listed.
  std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> entries_;
  std::string key_;  // the current record's folded name, reused
};

// The location rule on a stock English Windows where nothing exists yet: the
// spelling decides, as the installer decides on a machine without links.
std::string refused_location(std::u16string_view install_directory) {
  const HostFiles files("/nonexistent");
  HostPlaces places(files);
  places.fault = [](std::u16string_view) -> uint32_t { return win_error::kFileNotFound; };
  const PlaceDecision decision = decide_place(
      install_directory, places, refused_places(places, u"C:\\Users\\Public\\Desktop"));
  return to_utf8(location_refusal_text(install_directory, decision));
}

}  // namespace

struct InstallRehearsal::State {
  Model model;
  std::u16string directory;
  size_t number = 0;
};

InstallRehearsal::InstallRehearsal(std::u16string_view install_directory) : state_(std::make_unique<State>()) {
  if (install_directory.empty()) {
    problem_ = "the install directory is blank";
    return;
  }
  if (const std::string refusal = refused_location(install_directory); !refusal.empty()) {
    problem_ = "the installer refuses it (\"Invalid Path\"): " + refusal;
    return;
  }
  state_->directory = install_directory_from_text(install_directory);
  if (state_->directory.size() > kMaxInstallDirectory)
    problem_ = "the install directory has " + std::to_string(state_->directory.size()) +
               " characters, over the installer's limit of " + std::to_string(kMaxInstallDirectory);
}

InstallRehearsal::~InstallRehearsal() = default;

bool InstallRehearsal::take(const ArchiveRecord& record) {
  if (!problem_.empty()) return false;
  ++state_->number;
  std::string why = state_->model.apply(record, state_->directory);
  if (why.empty()) return true;
  problem_ = "record " + std::to_string(state_->number) + " (" +
             (record.kind == ArchiveRecord::Kind::kDirectory ? "directory " : "file ") +
             quoted(record.raw_name) + "): " + why;
  return false;
}

std::string check_installation(ArchiveView archive, std::u16string_view install_directory) {
  InstallRehearsal rehearsal(install_directory);
  if (!rehearsal.problem().empty()) return rehearsal.problem();
  size_t corrupt_at = 0;
  const WalkEnd end =
      walk_archive(archive, [&](const ArchiveRecord& record) { return rehearsal.take(record); }, &corrupt_at);
  if (end == WalkEnd::kCorrupt) return "corrupt record at offset " + std::to_string(corrupt_at);
  return rehearsal.problem();
}

}  // namespace tv::tvpack
