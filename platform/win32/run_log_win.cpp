// The run log against Windows: "Lexor Setup.log" in the temporary folder
// (GetTempPathW: the user's %TEMP%, the Windows temp folder for SYSTEM), and
// whether anybody can see this process's window station.
#include "platform/win32/win32_platform.h"

namespace tv {

namespace {

constexpr wchar_t kLogName[] = L"Lexor Setup.log";
constexpr wchar_t kPreviousLogName[] = L"Lexor Setup.old.log";

// The temporary folder with its trailing backslash; empty when unknown.
std::wstring temp_folder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD got = GetTempPathW(MAX_PATH + 1, path);
  if (got == 0 || got > MAX_PATH) return std::wstring();
  return std::wstring(path, got);
}

class Win32LogFile : public LogFile {
 public:
  explicit Win32LogFile(const std::wstring& folder)
      : path_(folder.empty() ? L"" : folder + kLogName),
        previous_(folder.empty() ? L"" : folder + kPreviousLogName) {}

  uint64_t size() override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path_.empty() || !GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data))
      return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  void rotate() override {
    if (!path_.empty()) MoveFileExW(path_.c_str(), previous_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  // Opened for each entry and closed again: every line is on disk before the
  // next step, and other runs (the uninstaller a deployment starts) share the file.
  bool append(std::string_view bytes) override {
    if (path_.empty()) return false;
    HANDLE file = CreateFileW(path_.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
    return wrote && put == bytes.size();
  }

 private:
  std::wstring path_;
  std::wstring previous_;
};

}  // namespace

RunLog& process_log() {
  static Win32LogFile file(temp_folder());
  static RunLog log(&file);
  return log;
}

LogTime local_time() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

bool window_station_visible() {
  // Asked once: a process does not change its window station.
  static const bool visible = [] {
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    // When the station cannot be asked, boxes are shown as they always were.
    if (station == nullptr ||
        !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed))
      return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
  }();
  return visible;
}

}  // namespace tv
