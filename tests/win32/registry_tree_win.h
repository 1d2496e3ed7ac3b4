// Removes a scratch key of the Windows tests together with everything below it.
#pragma once
#include <windows.h>

#include <string>

namespace tv::test {

inline void delete_tree(HKEY parent, const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  wchar_t child[256];
  DWORD size = 256;
  while (RegEnumKeyExW(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    delete_tree(key, child);
    size = 256;
  }
  RegCloseKey(key);
  RegDeleteKeyW(parent, name.c_str());
}

}  // namespace tv::test
