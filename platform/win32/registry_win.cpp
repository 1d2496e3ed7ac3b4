/*
 * Maps the platform Registry interface onto the Win32 registry calls. Each method widens its
 * UTF-16 name, turns the RegKey into an HKEY with hkey_of, makes one Reg* call and returns that
 * call's status unchanged as a uint32_t. A RegKey is the HKEY pointer itself, except kHklm, which
 * stands for HKEY_LOCAL_MACHINE.
 */
#include "platform/win32/win32_platform.h"
#include "platform/win_types.h"

namespace tv {

namespace {

// kHklm is the root the logic names by constant; any other value is taken to be an HKEY that
// key_of cast earlier.
HKEY hkey_of(RegKey key) {
  return key == kHklm ? HKEY_LOCAL_MACHINE : reinterpret_cast<HKEY>(key);
}

RegKey key_of(HKEY hkey) { return reinterpret_cast<RegKey>(hkey); }

}  // namespace

uint32_t Win32Registry::open_key(RegKey parent, std::u16string_view name, uint32_t access,
                                 RegKey* out) {
  const std::wstring n = wide_string(name);
  HKEY opened = nullptr;
  // On failure *out is set to 0, so the caller never keeps a stale handle beside the error.
  const LONG e = RegOpenKeyExW(hkey_of(parent), n.c_str(), 0, access, &opened);
  *out = e == ERROR_SUCCESS ? key_of(opened) : 0;
  return static_cast<uint32_t>(e);
}

uint32_t Win32Registry::create_key(RegKey parent, std::u16string_view name, uint32_t access,
                                   RegKey* out) {
  const std::wstring n = wide_string(name);
  HKEY opened = nullptr;
  // Opens the key if it already exists, otherwise creates it, with no class, no options and
  // default security.
  const LONG e = RegCreateKeyExW(hkey_of(parent), n.c_str(), 0, nullptr, 0, access, nullptr,
                                 &opened, nullptr);
  *out = e == ERROR_SUCCESS ? key_of(opened) : 0;
  return static_cast<uint32_t>(e);
}

uint32_t Win32Registry::subkey_count(RegKey key, uint32_t* count) {
  DWORD n = 0;
  const LONG e = RegQueryInfoKeyW(hkey_of(key), nullptr, nullptr, nullptr, &n, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  // count is written only on success, so a failed query leaves the caller's value as it was.
  if (e == ERROR_SUCCESS) *count = n;
  return static_cast<uint32_t>(e);
}

uint32_t Win32Registry::enum_key_a(RegKey key, uint32_t index, char* buffer, uint32_t* size) {
  // *size goes in as the buffer's capacity in chars and comes back as the name's length without
  // its NUL.
  DWORD n = *size;
  const LONG e = RegEnumKeyExA(hkey_of(key), index, buffer, &n, nullptr, nullptr, nullptr, nullptr);
  *size = n;
  return static_cast<uint32_t>(e);
}

uint32_t Win32Registry::query_value(RegKey key, std::u16string_view name, uint32_t* type,
                                    uint8_t* data, uint32_t* size) {
  const std::wstring n = wide_string(name);
  DWORD t = 0;
  // A null size sends Windows no length, which it accepts only when data is null too; the call
  // then just reports the value's type.
  DWORD s = size ? *size : 0;
  const LONG e = RegQueryValueExW(hkey_of(key), n.c_str(), nullptr, &t, data, size ? &s : nullptr);
  if (type) *type = t;
  if (size) *size = s;
  return static_cast<uint32_t>(e);
}

uint32_t Win32Registry::set_value(RegKey key, std::u16string_view name, uint32_t type,
                                  const uint8_t* data, uint32_t size) {
  const std::wstring n = wide_string(name);
  return static_cast<uint32_t>(RegSetValueExW(hkey_of(key), n.c_str(), 0, type, data, size));
}

uint32_t Win32Registry::delete_value(RegKey key, std::u16string_view name) {
  const std::wstring n = wide_string(name);
  return static_cast<uint32_t>(RegDeleteValueW(hkey_of(key), n.c_str()));
}

uint32_t Win32Registry::delete_key(RegKey parent, std::u16string_view name) {
  const std::wstring n = wide_string(name);
  return static_cast<uint32_t>(RegDeleteKeyW(hkey_of(parent), n.c_str()));
}

uint32_t Win32Registry::close_key(RegKey key) {
  return static_cast<uint32_t>(RegCloseKey(hkey_of(key)));
}

}  // namespace tv
