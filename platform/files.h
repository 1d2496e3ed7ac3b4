// Files and directories with Windows semantics. Paths are Windows paths in
// UTF-16; every failure returns the Windows error code (0 is success).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// An open file. value < 0 means no file.
struct FileHandle {
  intptr_t value = -1;
  bool valid() const { return value >= 0; }
};

struct DirEntry {
  std::u16string name;
  uint32_t attributes = 0;  // attr::kDirectory, attr::kReparsePoint, ...
};

// Share modes for create_always, as CreateFileW takes them.
namespace share {
constexpr uint32_t kRead = 1;
constexpr uint32_t kWrite = 2;
}  // namespace share

class Files {
 public:
  virtual ~Files() = default;

  // CreateDirectoryW: 0, 183 when the path exists, 3 when a parent is missing,
  // or another code.
  virtual uint32_t create_directory(std::u16string_view path) = 0;
  // SHCreateDirectoryExW: creates the directory and its missing parents; 0,
  // 183 when it already exists, or another code.
  virtual uint32_t create_directory_tree(std::u16string_view path) = 0;

  // CreateFileW with GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING.
  virtual uint32_t open_for_read(std::u16string_view path, FileHandle* out) = 0;
  // CreateFileW with GENERIC_READ | GENERIC_WRITE, the given share mode,
  // CREATE_ALWAYS (an existing file is truncated).
  virtual uint32_t create_always(std::u16string_view path, uint32_t share_mode,
                                 FileHandle* out) = 0;
  // GetFileSize of an open file, all 64 bits.
  virtual uint32_t file_size(FileHandle file, uint64_t* size) = 0;
  // ReadFile: reads up to count bytes; *done is what was read.
  virtual uint32_t read(FileHandle file, void* buffer, uint32_t count, uint32_t* done) = 0;
  // WriteFile: writes count bytes; *done is what was written. A short write
  // with result 0 is possible: callers compare *done with count.
  virtual uint32_t write(FileHandle file, const void* data, uint32_t count, uint32_t* done) = 0;
  virtual void close(FileHandle file) = 0;

  // FindFirstFileW/FindNextFileW on "path\*": every entry, "." and ".."
  // included, in the order the file system gives; 0, or the error of the
  // first call (nothing listed).
  virtual uint32_t list_directory(std::u16string_view path, std::vector<DirEntry>* out) = 0;
  // Opens with delete-on-close and closes: the file (or a symbolic link
  // itself) is gone on 0. Fails on a file that is in use.
  virtual uint32_t delete_file(std::u16string_view path) = 0;
  // Opens a directory with delete-on-close and backup semantics and closes it:
  // an empty directory (or a junction or directory link itself) is gone on 0.
  virtual uint32_t remove_directory(std::u16string_view path) = 0;
};

}  // namespace tv
