// module_path_probe.exe: writes the image path that the installer's
// environment adapter reports for this process, UTF-16LE, to the file named by
// TV_MODULE_PATH_OUT. A test starts it under misleading command lines.
#include <windows.h>

#include <string>

#include "platform/win32/win32_platform.h"

int wmain() {
  wchar_t out[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"TV_MODULE_PATH_OUT", out, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  tv::Win32Environment environment;
  const std::u16string path = environment.module_path();
  HANDLE file = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(path.size() * sizeof(char16_t));
  const bool ok = WriteFile(file, path.data(), bytes, &written, nullptr) && written == bytes;
  CloseHandle(file);
  return ok ? 0 : 4;
}
