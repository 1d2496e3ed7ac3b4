/*
 * Implements Files on Linux by mapping each Windows path to a path under a root directory and
 * turning errno into Windows error codes. Each path operation first asks the fault hook, then maps
 * its path through long_form and host_path before making the POSIX call. Handles are file
 * descriptors recorded in open_, so handle operations reject anything not opened here, and the
 * destructor closes any left open. held_open_ stores mapped paths, so a held file is seen under
 * any spelling that maps to it.
 */
#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/text.h"
#include "platform/upcase_table.h"
#include "platform/win_types.h"

namespace tv {

namespace {


bool parent_exists(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // With no slash, or only a leading one, the parent is the filesystem root, which is taken to
  // exist.
  if (slash == std::string::npos || slash == 0) return true;
  struct stat st {};
  return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t last_error(const std::string& path) {
  const int e = errno;
  // errno is read before parent_exists runs, because its stat may overwrite errno. ENOENT alone
  // cannot tell file-not-found from path-not-found, so the parent is checked.
  return windows_error_from_errno(e, e == ENOENT && !parent_exists(path));
}

}  // namespace

uint32_t windows_error_from_errno(int error, bool parent_missing) {
  switch (error) {
    case 0: return win_error::kSuccess;
    case ENOENT: return parent_missing ? win_error::kPathNotFound : win_error::kFileNotFound;
    case ENOTDIR: return win_error::kPathNotFound;
    case EEXIST: return win_error::kAlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return win_error::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return win_error::kDiskFull;
    case ENOTEMPTY: return win_error::kDirNotEmpty;
    case ENAMETOOLONG: return win_error::kFilenameExcedRange;
    case EBUSY:
    case ETXTBSY: return win_error::kSharingViolation;
    case ENOMEM: return win_error::kNotEnoughMemory;
    case EBADF: return win_error::kInvalidHandle;
    case EINVAL: return win_error::kInvalidParameter;
    default: return win_error::kWriteFault;
  }
}

// Trailing slashes are dropped, except for a lone "/". This keeps create_directory_tree's start
// index, root_.size() + 1, on the first component.
HostFiles::HostFiles(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

HostFiles::~HostFiles() {
  for (intptr_t fd : open_) ::close(static_cast<int>(fd));
}

std::u16string HostFiles::long_form(std::u16string_view path) const {
  const auto same = [](char16_t a, char16_t b) {
    return (is_separator(a) && is_separator(b)) || windows_upper(a) == windows_upper(b);
  };
  // Example: the pair ("C:\PROGRA~1", "C:\Program Files") matches "c:/progra~1\x" on its 11
  // characters, because path[11] is a separator, and yields "C:\Program Files\x". "C:\PROGRA~12"
  // is skipped, because path[11] is '2'.
  for (const auto& [short_path, long_path] : short_names) {
    const size_t n = short_path.size();
    if (path.size() < n || (path.size() > n && !is_separator(path[n]))) continue;
    if (std::equal(short_path.begin(), short_path.end(), path.begin(), same))
      return long_path + std::u16string(path.substr(n));
  }
  return std::u16string(path);
}

std::string HostFiles::host_path(std::u16string_view windows_path) const {
  const std::u16string long_path = long_form(windows_path);
  std::u16string_view path = long_path;
  std::u16string mapped;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    mapped = u"UNC/";
    path.remove_prefix(2);
  } else if (path.size() >= 2 && path[1] == u':') {
    // The drive letter is upper-cased so that "c:\x" and "C:\x" reach the same ROOT/C/x.
    mapped.push_back(static_cast<char16_t>(path[0] >= u'a' && path[0] <= u'z' ? path[0] - 32 : path[0]));
    mapped.push_back(u'/');
    path.remove_prefix(2);
  } else if (!path.empty() && !is_separator(path[0])) {
    // A relative path goes under CWD. A path starting with a single separator gets no prefix.
    mapped = u"CWD/";
  }
  for (char16_t c : path) {
    if (is_separator(c)) {
      // Runs of separators collapse into one slash, and trailing slashes are removed below. For
      // example, "C:\a\\b\" becomes "C/a/b".
      if (mapped.empty() || mapped.back() != u'/') mapped.push_back(u'/');
    } else {
      mapped.push_back(c);
    }
  }
  while (!mapped.empty() && mapped.back() == u'/') mapped.pop_back();
  return root_ + "/" + to_utf8(mapped);
}

void HostFiles::hold_open(std::u16string_view windows_path) {
  held_open_.insert(host_path(windows_path));
}

uint32_t HostFiles::injected(FileOp op, std::u16string_view path) const {
  return fault ? fault(op, path) : 0;
}

uint32_t HostFiles::create_directory(std::u16string_view path) {
  if (uint32_t e = injected(FileOp::kCreateDirectory, path)) return e;
  const std::string p = host_path(path);
  if (::mkdir(p.c_str(), 0777) == 0) return 0;
  return last_error(p);
}

uint32_t HostFiles::create_directory_tree(std::u16string_view path) {
  if (uint32_t e = injected(FileOp::kCreateDirectoryTree, path)) return e;
  const std::string p = host_path(path);
  struct stat st {};
  // Any existing entry, directory or not, answers already-exists without creating anything.
  if (::stat(p.c_str(), &st) == 0) return win_error::kAlreadyExists;
  // Create each missing component below the root, outermost first.
  for (size_t i = root_.size() + 1; i <= p.size(); ++i) {
    if (i != p.size() && p[i] != '/') continue;
    const std::string part = p.substr(0, i);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return last_error(part);
  }
  return 0;
}

uint32_t HostFiles::open_for_read(std::u16string_view path, FileHandle* out) {
  *out = FileHandle{};
  if (uint32_t e = injected(FileOp::kOpenForRead, path)) return e;
  const std::string p = host_path(path);
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error(p);
  struct stat st {};
  // open(2) succeeds read-only on a directory, so the descriptor is closed and access denied is
  // returned instead.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return win_error::kAccessDenied;
  }
  out->value = fd;
  open_.insert(fd);
  return 0;
}

uint32_t HostFiles::create_always(std::u16string_view path, uint32_t, FileHandle* out) {
  *out = FileHandle{};
  if (uint32_t e = injected(FileOp::kCreate, path)) return e;
  const std::string p = host_path(path);
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return last_error(p);
  out->value = fd;
  open_.insert(fd);
  return 0;
}

uint32_t HostFiles::file_size(FileHandle file, uint64_t* size) {
  *size = 0;
  if (uint32_t e = injected(FileOp::kSize, u"")) return e;
  struct stat st {};
  // A handle not opened here, or already closed, is invalid even if its number is a live
  // descriptor.
  if (!open_.count(file.value) || ::fstat(static_cast<int>(file.value), &st) != 0)
    return win_error::kInvalidHandle;
  *size = static_cast<uint64_t>(st.st_size);
  return 0;
}

uint32_t HostFiles::read(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (uint32_t e = injected(FileOp::kRead, u"")) return e;
  if (!open_.count(file.value)) return win_error::kInvalidHandle;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // Loops until count bytes are read or end of file is reached, so done < count with result 0
  // means end of file. EINTR retries.
  while (*done < count) {
    const ssize_t n = ::read(static_cast<int>(file.value), bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return windows_error_from_errno(errno);
    }
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  return 0;
}

uint32_t HostFiles::write(FileHandle file, const void* data, uint32_t count, uint32_t* done) {
  *done = 0;
  if (uint32_t e = injected(FileOp::kWrite, u"")) return e;
  if (!open_.count(file.value)) return win_error::kInvalidHandle;
  // The hook's answer is clamped to count, so it can shorten a write but never lengthen it. A
  // shortened write still returns success, with done = allowed.
  const uint32_t allowed = write_limit ? std::min(write_limit(count), count) : count;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (*done < allowed) {
    const ssize_t n = ::write(static_cast<int>(file.value), bytes + *done, allowed - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return windows_error_from_errno(errno);
    }
    *done += static_cast<uint32_t>(n);
  }
  return 0;
}

void HostFiles::close(FileHandle file) {
  // Only descriptors in open_ are closed, so a second close, or a close of an unknown handle, does
  // nothing.
  if (open_.erase(file.value)) ::close(static_cast<int>(file.value));
}

uint32_t HostFiles::list_directory(std::u16string_view path, std::vector<DirEntry>* out) {
  out->clear();
  if (uint32_t e = injected(FileOp::kList, path)) return e;
  const std::string p = host_path(path);
  DIR* dir = ::opendir(p.c_str());
  // FindFirstFileW on "path\*" names path as a directory: missing, it is 3.
  if (dir == nullptr) return errno == ENOENT ? win_error::kPathNotFound : last_error(p);
  while (const dirent* entry = ::readdir(dir)) {
    DirEntry item;
    item.name = from_utf8(entry->d_name);
    const std::string child = p + "/" + entry->d_name;
    struct stat st {};
    if (::lstat(child.c_str(), &st) == 0) {
      // A symbolic link gets the reparse bit, and also the directory bit when its target is a
      // directory. A dangling link gets only the reparse bit.
      if (S_ISLNK(st.st_mode)) {
        item.attributes |= attr::kReparsePoint;
        struct stat target {};
        if (::stat(child.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
          item.attributes |= attr::kDirectory;
      } else if (S_ISDIR(st.st_mode)) {
        item.attributes |= attr::kDirectory;
      }
    }
    out->push_back(std::move(item));
  }
  ::closedir(dir);
  return 0;
}

uint32_t HostFiles::delete_file(std::u16string_view path) {
  if (uint32_t e = injected(FileOp::kDeleteFile, path)) return e;
  const std::string p = host_path(path);
  // Checked first, so a held file is left in place.
  if (held_open_.count(p)) return win_error::kSharingViolation;
  struct stat st {};
  // lstat is used so that a link to a directory is unlinked like a file, while a real directory
  // answers access denied.
  if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return win_error::kAccessDenied;
  if (::unlink(p.c_str()) == 0) return 0;
  return last_error(p);
}

uint32_t HostFiles::remove_directory(std::u16string_view path) {
  if (uint32_t e = injected(FileOp::kRemoveDirectory, path)) return e;
  const std::string p = host_path(path);
  struct stat st {};
  // A link is unlinked as the link itself; its target is never touched.
  if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return ::unlink(p.c_str()) == 0 ? 0 : last_error(p);
  if (::rmdir(p.c_str()) == 0) return 0;
  return last_error(p);
}

}  // namespace tv
