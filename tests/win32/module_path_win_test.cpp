// The image path the installer copies from and customizes: whatever command
// line started it, Win32Environment::module_path() names the module's own
// file. A probe program (module_path_probe.exe, beside this test program) is
// copied under names a command-line parse would get wrong and started with
// command lines whose first token is quoted with options after it, holds
// blanks and a "/", or names another file altogether.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace tv {
namespace {

std::wstring own_directory() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L"\\/"));
}

std::wstring scratch_directory() {
  wchar_t temp[MAX_PATH + 1];
  std::wstring dir(temp, GetTempPathW(MAX_PATH + 1, temp));
  if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  return dir + L"\\tvprobe" + std::to_wstring(GetCurrentProcessId());
}

// Starts `image` with `command_line` verbatim; the path the probe reported.
std::wstring reported_path(const std::wstring& image, std::wstring command_line,
                           const std::wstring& out) {
  DeleteFileW(out.c_str());
  SetEnvironmentVariableW(L"TV_MODULE_PATH_OUT", out.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(image.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    ADD_FAILURE() << "CreateProcessW failed, error " << GetLastError();
    return L"";
  }
  const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(ended);
  EXPECT_EQ(code, 0u);
  HANDLE file = CreateFileW(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return L"";
  wchar_t text[1024];
  DWORD got = 0;
  ReadFile(file, text, sizeof text, &got, nullptr);
  CloseHandle(file);
  return std::wstring(text, got / sizeof(wchar_t));
}

TEST(ModulePath, IsTheModulesFileWhateverTheCommandLine) {
  const std::wstring probe = own_directory() + L"\\module_path_probe.exe";
  ASSERT_NE(GetFileAttributesW(probe.c_str()), INVALID_FILE_ATTRIBUTES) << "no probe beside the tests";
  const std::wstring root = scratch_directory();
  const std::wstring dl = root + L"\\dl files";
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(dl.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((dl + L"\\x").c_str(), nullptr));
  const std::wstring bin = dl + L"\\x\\setup.bin";
  const std::wstring exe = dl + L"\\x\\tvsetup.exe";
  ASSERT_TRUE(CopyFileW(probe.c_str(), bin.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(probe.c_str(), exe.c_str(), FALSE));
  // Files a parse of these command lines would name instead.
  ASSERT_TRUE(CopyFileW(probe.c_str(), (bin + L".exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(probe.c_str(), (dl + L".exe").c_str(), FALSE));

  const struct {
    const std::wstring& image;
    std::wstring command_line;
  } kCases[] = {
      {bin, L"\"" + bin + L"\" /q"},
      {bin, L"\"" + bin + L"\" /custom"},
      {exe, dl + L"/x\\tvsetup.exe /q"},
      {exe, L"\"C:\\decoy dir\\other.exe\" /q"},
      {bin, L"\"" + dl + L".exe\" /nocheck"},
      {exe, L""},
  };
  const std::wstring out = root + L"\\reported.txt";
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(std::u16string(c.command_line.begin(), c.command_line.end())));
    EXPECT_EQ(reported_path(c.image, c.command_line, out), c.image);
  }
  for (const std::wstring& file : {out, bin, exe, bin + L".exe", dl + L".exe"}) DeleteFileW(file.c_str());
  RemoveDirectoryW((dl + L"\\x").c_str());
  RemoveDirectoryW(dl.c_str());
  RemoveDirectoryW(root.c_str());
}

}  // namespace
}  // namespace tv
