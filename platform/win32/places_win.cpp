#include "platform/win32/places_win.h"

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"

namespace tv {

namespace {

std::u16string u16_of(const wchar_t* text, size_t size) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), size);
}

// "\\?\C:\x" is "C:\x" and "\\?\UNC\server\share\x" is "\\server\share\x".
std::u16string dos_path(std::u16string path) {
  if (path.rfind(u"\\\\?\\UNC\\", 0) == 0) return u"\\\\" + path.substr(8);
  if (path.rfind(u"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

std::u16string final_path_of(HANDLE handle) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD got = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), flags);
  if (got >= buffer.size()) {
    buffer.assign(got + 1, L'\0');
    got = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), flags);
  }
  if (got == 0 || got >= buffer.size()) return {};
  return dos_path(u16_of(buffer.data(), got));
}

std::u16string long_path_of(const std::wstring& path) {
  const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::wstring buffer(needed, L'\0');
  const DWORD got = GetLongPathNameW(path.c_str(), buffer.data(), needed);
  if (got == 0 || got >= needed) return {};
  return dos_path(u16_of(buffer.data(), got));
}

// The listing's own word on the entry: Wine reports a Unix symbolic link as a
// reparse point there, whatever the handle shows.
bool listed_as_link(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(path.c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return false;
  FindClose(listing);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The places SHGetFolderPathW knows; one that this Windows lacks is skipped.
constexpr int kShellFolders[] = {
    CSIDL_PROGRAM_FILES,        CSIDL_PROGRAM_FILESX86,   CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_COMMON_APPDATA,  CSIDL_APPDATA,
    CSIDL_LOCAL_APPDATA,        CSIDL_PROFILE,            CSIDL_DESKTOPDIRECTORY,
    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL,        CSIDL_COMMON_DOCUMENTS,
    CSIDL_STARTMENU,            CSIDL_COMMON_STARTMENU,   CSIDL_FONTS,
    CSIDL_WINDOWS,              CSIDL_SYSTEM,             CSIDL_SYSTEMX86,
};

// A 32-bit process on 64-bit Windows is shown "Program Files (x86)" for
// CSIDL_PROGRAM_FILES and the ProgramFiles variable; the native folders come
// from the *W6432 variables.
constexpr const wchar_t* kFolderVariables[] = {
    L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)", L"CommonProgramW6432",
    L"CommonProgramFiles", L"CommonProgramFiles(x86)", L"ProgramData", L"ALLUSERSPROFILE",
    L"PUBLIC", L"windir", L"SystemRoot",
};

std::u16string shell_folder(int id) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return u16_of(path, wcslen(path));
}

std::u16string variable(const wchar_t* name) {
  wchar_t value[MAX_PATH + 1] = {};
  const DWORD got = GetEnvironmentVariableW(name, value, MAX_PATH + 1);
  return got == 0 || got > MAX_PATH ? std::u16string() : u16_of(value, got);
}

// Everything up to the last separator: the Users folder from a profile.
std::u16string parent_of(std::u16string path) {
  while (!path.empty() && is_separator(path.back())) path.pop_back();
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

std::u16string expanded(const std::wstring& text) {
  const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::wstring buffer(needed, L'\0');
  const DWORD got = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed);
  if (got == 0 || got > needed) return {};
  return u16_of(buffer.data(), wcslen(buffer.c_str()));
}

// A folder the profile list names (REG_SZ or REG_EXPAND_SZ, its variables
// expanded), in the sub-key given or in the list's own key.
std::u16string listed_folder(HKEY list, const wchar_t* sub_key, const wchar_t* name) {
  wchar_t value[MAX_PATH + 1] = {};
  DWORD type = 0, bytes = sizeof(value) - sizeof(wchar_t);
  if (RegGetValueW(list, sub_key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type,
                   value, &bytes) != ERROR_SUCCESS)
    return {};
  return type == REG_EXPAND_SZ ? expanded(value) : u16_of(value, wcslen(value));
}

// The machine's profile list, the same for whoever runs us and in both
// registry views. Read from the registry rather than through userenv.dll,
// which is no KnownDLL: an installer that imported it could load a copy
// planted beside it in a downloads folder.
struct ProfileList {
  std::u16string profiles_directory;      // C:\Users
  std::vector<std::u16string> profiles;   // every user's, the default and the public one
};

ProfileList read_profile_list() {
  ProfileList out;
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                    0, KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS)
    return out;
  out.profiles_directory = listed_folder(list, nullptr, L"ProfilesDirectory");
  for (const wchar_t* name : {L"Default", L"Public"})
    if (std::u16string path = listed_folder(list, nullptr, name); !path.empty())
      out.profiles.push_back(std::move(path));
  wchar_t sid[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = 256;
    const LONG e = RegEnumKeyExW(list, i, sid, &size, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_MORE_DATA) continue;  // no SID is that long
    if (e != ERROR_SUCCESS) break;
    if (std::u16string path = listed_folder(list, sid, L"ProfileImagePath"); !path.empty())
      out.profiles.push_back(std::move(path));
  }
  RegCloseKey(list);
  return out;
}

}  // namespace

uint32_t Win32Places::resolve(std::u16string_view path, bool follow_last, ResolvedPath* out) {
  *out = ResolvedPath{};
  const std::wstring p = wide_string(path);
  // Backup semantics open folders; without following, a link is opened itself.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_last ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  // The basic information, not GetFileInformationByHandle: that one also asks
  // for the volume's serial number, which Wine answers through its mount
  // manager, a round trip to another process for each of the places resolved.
  FILE_BASIC_INFO basic = {};
  const bool link_handle = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
                           (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  out->path = final_path_of(handle);
  CloseHandle(handle);
  // Some redirectors give no final path; the long form of the name still
  // expands short names.
  if (out->path.empty()) out->path = long_path_of(p);
  if (out->path.empty()) return GetLastError() != 0 ? GetLastError() : ERROR_INVALID_NAME;
  out->is_link = !follow_last && (link_handle || listed_as_link(p));
  return 0;
}

bool Win32Places::same_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                              reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

ProtectedPlaces Win32Places::protected_places() {
  ProtectedPlaces places;
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT got = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
  if (got > 0 && got <= MAX_PATH) places.windows_directory = u16_of(windows, got);
  else places.windows_directory = shell_folder(CSIDL_WINDOWS);
  for (int id : kShellFolders)
    if (std::u16string path = shell_folder(id); !path.empty()) places.folders.push_back(path);
  for (const wchar_t* name : kFolderVariables)
    if (std::u16string path = variable(name); !path.empty()) places.folders.push_back(path);
  const std::u16string own_profile = shell_folder(CSIDL_PROFILE);
  const std::u16string public_profile = parent_of(shell_folder(CSIDL_COMMON_DOCUMENTS));
  places.folders.push_back(parent_of(own_profile));
  places.folders.push_back(public_profile);
  ProfileList list = read_profile_list();
  if (!list.profiles_directory.empty()) places.folders.push_back(list.profiles_directory);
  // The rule lists a place named twice only once: no need to weed out here.
  places.profiles = std::move(list.profiles);
  for (std::u16string profile : {own_profile, public_profile, variable(L"PUBLIC")})
    if (!profile.empty()) places.profiles.push_back(std::move(profile));
  return places;
}

}  // namespace tv
