/*
 * Maps the Files interface onto Win32 file calls. FileHandle carries the raw HANDLE value, and
 * each method returns 0 or the GetLastError code. Files and directories are deleted by opening
 * them with FILE_FLAG_DELETE_ON_CLOSE and closing at once.
 */
#include <shlobj.h>

#include "platform/win32/win32_platform.h"
#include "platform/win_types.h"

namespace tv {

namespace {

HANDLE handle_of(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }

// INVALID_HANDLE_VALUE is never stored, so the callers' valid() check on the result is what tells
// a failed open.
FileHandle file_of(HANDLE handle) {
  FileHandle file;
  if (handle != INVALID_HANDLE_VALUE) file.value = reinterpret_cast<intptr_t>(handle);
  return file;
}

uint32_t open_and_close(std::u16string_view path, DWORD access, DWORD flags) {
  const std::wstring p = wide_string(path);
  // Sharing read and write lets the open succeed beside other handles; the deletion then waits
  // until every handle is closed.
  HANDLE h = CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(h);
  return 0;
}

}  // namespace

uint32_t Win32Files::create_directory(std::u16string_view path) {
  const std::wstring p = wide_string(path);
  return CreateDirectoryW(p.c_str(), nullptr) ? 0 : GetLastError();
}

uint32_t Win32Files::create_directory_tree(std::u16string_view path) {
  const std::wstring p = wide_string(path);
  // SHCreateDirectoryExW creates any missing parents and returns its error code directly rather
  // than through GetLastError.
  return static_cast<uint32_t>(SHCreateDirectoryExW(nullptr, p.c_str(), nullptr));
}

uint32_t Win32Files::open_for_read(std::u16string_view path, FileHandle* out) {
  const std::wstring p = wide_string(path);
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  *out = file_of(h);
  return out->valid() ? 0 : GetLastError();
}

uint32_t Win32Files::create_always(std::u16string_view path, uint32_t share_mode,
                                   FileHandle* out) {
  const std::wstring p = wide_string(path);
  // The portable share bits map one to one onto FILE_SHARE_READ and FILE_SHARE_WRITE; 0 opens the
  // file exclusively.
  DWORD share = 0;
  if (share_mode & share::kRead) share |= FILE_SHARE_READ;
  if (share_mode & share::kWrite) share |= FILE_SHARE_WRITE;
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  *out = file_of(h);
  return out->valid() ? 0 : GetLastError();
}

uint32_t Win32Files::file_size(FileHandle file, uint64_t* size) {
  DWORD high = 0;
  const DWORD low = GetFileSize(handle_of(file), &high);
  // INVALID_FILE_SIZE is also a possible low half of a large file, so only a nonzero last error
  // marks a failure.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    *size = 0;
    return GetLastError();
  }
  *size = (static_cast<uint64_t>(high) << 32) | low;
  return 0;
}

uint32_t Win32Files::read(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with 0 bytes, which read_exactly takes as the file
  // ending.
  const BOOL ok = ReadFile(handle_of(file), buffer, count, &got, nullptr);
  *done = got;
  return ok ? 0 : GetLastError();
}

uint32_t Win32Files::write(FileHandle file, const void* data, uint32_t count, uint32_t* done) {
  DWORD put = 0;
  const BOOL ok = WriteFile(handle_of(file), data, count, &put, nullptr);
  *done = put;
  return ok ? 0 : GetLastError();
}

void Win32Files::close(FileHandle file) {
  if (file.valid()) CloseHandle(handle_of(file));
}

uint32_t Win32Files::list_directory(std::u16string_view path, std::vector<DirEntry>* out) {
  out->clear();
  std::wstring pattern = wide_string(path);
  // Entries come back unfiltered, so names such as . and .. reach the caller as the system lists
  // them.
  pattern += L"\\*";
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return GetLastError();
  do {
    out->push_back({u16(found.cFileName),
                    found.dwFileAttributes});
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return 0;
}

uint32_t Win32Files::delete_file(std::u16string_view path) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link goes, never its target.
  return open_and_close(path, GENERIC_READ | GENERIC_WRITE,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT);
}

uint32_t Win32Files::remove_directory(std::u16string_view path) {
  // FILE_DELETE_CHILD is the directory access right 0x40.
  const uint32_t e = open_and_close(path, GENERIC_READ | GENERIC_WRITE | FILE_DELETE_CHILD,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_BACKUP_SEMANTICS |
                                        FILE_FLAG_OPEN_REPARSE_POINT);
  if (e != 0) return e;
  // Wine opens a directory that is not empty with delete-on-close and then
  // silently keeps it: a directory still there was not removed.
  const std::wstring p = wide_string(path);
  return GetFileAttributesW(p.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : ERROR_DIR_NOT_EMPTY;
}

}  // namespace tv
