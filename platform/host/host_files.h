// Files under a root directory on Linux, with Windows error codes.
// "C:\Program Files\Tavrine" lives at ROOT/C/Program Files/Tavrine and
// "\\server\share\x" at ROOT/UNC/server/share/x. Unlike Windows, names are
// compared with their case.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace tv {

enum class FileOp {
  kCreateDirectory, kCreateDirectoryTree, kOpenForRead, kCreate, kSize, kRead, kWrite,
  kList, kDeleteFile, kRemoveDirectory
};

class HostFiles : public Files {
 public:
  explicit HostFiles(std::string root);
  ~HostFiles() override;

  // The Linux path that a Windows path maps to.
  std::string host_path(std::u16string_view windows_path) const;
  const std::string& root() const { return root_; }

  // Test seam: called before each operation with its path (empty for handle
  // operations); a non-zero answer makes the operation fail with that code.
  std::function<uint32_t(FileOp, std::u16string_view)> fault;
  // Test seam for writes: the most bytes one write may take before it stops
  // short (reporting success with fewer bytes written, as a full disk does).
  std::function<uint32_t(uint32_t requested)> write_limit;
  // 8.3 short names, as NTFS keeps them beside the long ones: each pair is a
  // folder's path with its last name short ("C:\PROGRA~1") and the same
  // folder's long path. A path that begins with the short one (letter case
  // aside) is read as the long one, by every operation and by HostPlaces.
  std::vector<std::pair<std::u16string, std::u16string>> short_names;
  // Files that "another process holds open": deleting them fails with 32.
  void hold_open(std::u16string_view windows_path);

  uint32_t create_directory(std::u16string_view path) override;
  uint32_t create_directory_tree(std::u16string_view path) override;
  uint32_t open_for_read(std::u16string_view path, FileHandle* out) override;
  uint32_t create_always(std::u16string_view path, uint32_t share_mode, FileHandle* out) override;
  uint32_t file_size(FileHandle file, uint64_t* size) override;
  uint32_t read(FileHandle file, void* buffer, uint32_t count, uint32_t* done) override;
  uint32_t write(FileHandle file, const void* data, uint32_t count, uint32_t* done) override;
  void close(FileHandle file) override;
  uint32_t list_directory(std::u16string_view path, std::vector<DirEntry>* out) override;
  uint32_t delete_file(std::u16string_view path) override;
  uint32_t remove_directory(std::u16string_view path) override;

  // Handles still open (a leak check for tests).
  size_t open_handles() const { return open_.size(); }

 private:
  uint32_t injected(FileOp op, std::u16string_view path) const;
  std::u16string long_form(std::u16string_view path) const;

  std::string root_;
  std::set<std::string> held_open_;
  std::set<intptr_t> open_;
};

// Translates an errno value to the Windows error code that the logic tests.
uint32_t windows_error_from_errno(int error, bool parent_missing = false);

}  // namespace tv
