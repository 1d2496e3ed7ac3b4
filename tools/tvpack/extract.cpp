/*
 * Writes an archive's records to disk under a root directory, but only after two read-only passes:
 * the sum check and a full walk that must end complete. Extractor turns each record's raw name
 * into UTF-8 path components, asks Directories for the descriptor of the parent folder, and
 * creates the leaf relative to it with mkdirat or openat. Directories caches descriptors keyed by
 * the joined path and opens a missing one from its parent, recursing back to the root, with
 * O_NOFOLLOW at each step.
 */
#include "tools/tvpack/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "platform/text.h"
#include "tools/tvpack/write_all.h"

namespace tv::tvpack {
namespace {

constexpr size_t kMaxOpenDirectories = 256;

std::vector<std::string> split(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Running i up to name.size() flushes the last component; empty pieces from adjacent separators,
  // or from a leading or trailing one, are skipped rather than kept as empty names.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || is_separator(name[i])) {
      if (i > start) parts.push_back(to_utf8(widen(name.substr(start, i - start))));
      start = i + 1;
    }
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

// Open directories below the root, by path; opened with O_NOFOLLOW one
// component at a time, so a symbolic link planted in the tree is never entered.
class Directories {
 public:
  explicit Directories(int root) : root_(root) {}
  ~Directories() { clear(); }

  // The directory holding parts[0, count), or -1 with errno set.
  int get(const std::vector<std::string>& parts, size_t count) {
    if (count == 0) return root_;
    const std::string key = join(parts, count);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const int parent = get(parts, count - 1);
    if (parent < 0) return -1;
    const int fd = openat(parent, parts[count - 1].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    // Clearing closes every cached descriptor, including parent, which has already been used; the
    // new fd is opened before the clear and inserted after it, so it stays valid, and later
    // lookups reopen ancestors from the root.
    if (open_.size() >= kMaxOpenDirectories) clear();  // a parent fd may close: reopen on demand
    open_.emplace(key, fd);
    return fd;
  }

 private:
  void clear() {
    for (auto& [path, fd] : open_) close(fd);
    open_.clear();
  }
  int root_;
  std::map<std::string, int> open_;
};

class Extractor {
 public:
  Extractor(int root, std::string dir) : dirs_(root), dir_(std::move(dir)) {}
  std::string error;

  bool record(const ArchiveRecord& r) {
    const std::vector<std::string> parts = split(r.raw_name);
    if (parts.empty()) return true;  // the install directory itself
    const std::string shown = dir_ + "/" + join(parts, parts.size());
    const int parent = dirs_.get(parts, parts.size() - 1);
    if (parent < 0) return fail(shown + ": its directory cannot be entered: " + std::strerror(errno));
    const char* leaf = parts.back().c_str();
    if (r.kind == ArchiveRecord::Kind::kDirectory) {
      // EEXIST is tolerated so that a repeated directory record or an existing folder passes; the
      // get below then confirms it is really a directory, since O_DIRECTORY with O_NOFOLLOW fails
      // on a file or a link.
      if (mkdirat(parent, leaf, 0777) != 0 && errno != EEXIST) return fail(shown + ": " + std::strerror(errno));
      if (dirs_.get(parts, parts.size()) < 0) return fail(shown + ": exists and is not a directory");
      return true;
    }
    // O_NOFOLLOW makes the open fail when the leaf is an existing symbolic link, so a link cannot
    // redirect this file outside dir.
    const int fd = openat(parent, leaf, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(shown + ": " + std::strerror(errno));
    const int write_error = write_all(fd, r.data, r.data_size);
    // close runs even when the write failed; the write's errno is reported in preference to
    // close's.
    if (close(fd) != 0 || write_error != 0) return fail(shown + ": " + std::strerror(write_error ? write_error : errno));
    return true;
  }

 private:
  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }
  Directories dirs_;
  std::string dir_;
};

}  // namespace

bool extract_archive(ArchiveView archive, const std::string& dir, std::string* error) {
  if (!verify_archive(archive, nullptr)) return *error = "the archive's checksum does not match", false;
  size_t bad = 0;
  // A first walk with a callback that accepts everything finds a corrupt record before any
  // directory or file is created.
  if (walk_archive(archive, [](const ArchiveRecord&) { return true; }, &bad) != WalkEnd::kComplete)
    return *error = "corrupt record at offset " + std::to_string(bad), false;
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return *error = dir + ": " + std::strerror(errno), false;
  const int root = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return *error = dir + ": " + std::strerror(errno), false;
  bool ok = true;
  {
    Extractor extractor(root, dir);
    if (walk_archive(archive, [&](const ArchiveRecord& r) { return extractor.record(r); }) != WalkEnd::kComplete) {
      *error = extractor.error;
      ok = false;
    }
  }
  close(root);
  return ok;
}

}  // namespace tv::tvpack
