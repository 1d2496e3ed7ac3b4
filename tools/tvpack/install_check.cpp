#include "tools/tvpack/install_check.h"

#include <memory>
#include <unordered_map>
#include <vector>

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

std::vector<std::string_view> components(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || is_separator(name[i])) {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The install directory as the run sees it after the Install press.
class Model {
 public:
  Model() { entries_[fold_case("tvsetup.exe")] = Entry::kFile; }

  // "" when the record would be written, else why not; updates the model.
  std::string apply(const ArchiveRecord& record, std::u16string_view directory) {
    const std::u16string path = install_path(directory, record.name);
    if (path.size() > kMaxRunPath)
      return "its path " + to_utf8(path) + " has " + std::to_string(path.size()) +
             " characters, over the installer's limit of " + std::to_string(kMaxRunPath);
    if (record.raw_name.empty()) return {};  // the install directory itself
    const std::vector<std::string_view> parts = components(record.raw_name);
    std::string key;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (std::string why = component_problem(parts[i]); !why.empty())
        return "its name part " + quoted(parts[i]) + " " + why;
      if (i + 1 == parts.size()) break;
      key += (i ? "\\" : "") + fold_case(parts[i]);
      const auto it = entries_.find(key);
      if (it != entries_.end() && it->second == Entry::kDirectory) continue;
      const std::string folder = quoted(record.raw_name.substr(0, key.size()));
      if (it == entries_.end())
        return "its folder " + folder + " has no directory record before it (Windows error 3, the path is not found)";
      return "its folder " + folder + " is a file (Windows error 3, the path is not found)";
    }
    key += (parts.size() > 1 ? "\\" : "") + fold_case(parts.back());
    const auto it = entries_.find(key);
    if (record.kind == ArchiveRecord::Kind::kDirectory) {
      // CreateDirectoryW answers 183 over a file; the run goes on.
      if (it == entries_.end()) entries_[key] = Entry::kDirectory;
      return {};
    }
    if (it != entries_.end() && it->second == Entry::kDirectory)
      return "a directory of that name is already there (Windows error 5, access denied)";
    if (key == fold_case("tvsetup.exe"))
      return "it would replace the uninstaller copy tvsetup.exe that the installation writes first";
    entries_[key] = Entry::kFile;
    return {};
  }

 private:
  std::unordered_map<std::string, Entry> entries_;  // by folded path; looked up, never listed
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
