// The registry with Windows semantics: names compared without regard to case,
// REG_SZ stored with its terminator, access masks honoured. Results are the
// Windows error codes (0 is success).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// An open key. 0 is no key; kHklm is the predefined HKEY_LOCAL_MACHINE.
using RegKey = uintptr_t;
constexpr RegKey kHklm = 0x80000002u;

class Registry {
 public:
  virtual ~Registry() = default;

  // RegOpenKeyExW: opens an existing direct sub-key with the access asked.
  virtual uint32_t open_key(RegKey parent, std::u16string_view name, uint32_t access,
                            RegKey* out) = 0;
  // RegCreateKeyExW (options 0, no class, no security attributes): opens the
  // direct sub-key, creating it empty when absent.
  virtual uint32_t create_key(RegKey parent, std::u16string_view name, uint32_t access,
                              RegKey* out) = 0;
  // RegQueryInfoKeyW asking only the number of direct sub-keys.
  virtual uint32_t subkey_count(RegKey key, uint32_t* count) = 0;
  // RegEnumKeyExA: the name of the sub-key at index as 8-bit text with its
  // terminator. *size is the buffer size in characters on entry and the
  // name's length on success; a name that does not fit gives 234 (more data).
  virtual uint32_t enum_key_a(RegKey key, uint32_t index, char* buffer, uint32_t* size) = 0;
  // RegQueryValueExW: on entry *size is the buffer size in bytes; a value
  // larger than it gives 234 and copies nothing; on success *size is the
  // stored size. type and data may be null.
  virtual uint32_t query_value(RegKey key, std::u16string_view name, uint32_t* type,
                               uint8_t* data, uint32_t* size) = 0;
  // RegSetValueExW: creates or replaces the value with exactly these bytes.
  virtual uint32_t set_value(RegKey key, std::u16string_view name, uint32_t type,
                             const uint8_t* data, uint32_t size) = 0;
  // RegDeleteValueW: 2 when absent.
  virtual uint32_t delete_value(RegKey key, std::u16string_view name) = 0;
  // RegDeleteKeyW: deletes a direct sub-key that has no sub-keys of its own.
  virtual uint32_t delete_key(RegKey parent, std::u16string_view name) = 0;
  // RegCloseKey.
  virtual uint32_t close_key(RegKey key) = 0;
};

// Closes a key when it goes out of scope.
class ScopedKey {
 public:
  explicit ScopedKey(Registry& registry, RegKey key = 0) : registry_(registry), key_(key) {}
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  ~ScopedKey() { reset(); }
  RegKey get() const { return key_; }
  RegKey* out() { reset(); return &key_; }
  void reset() {
    if (key_ != 0) registry_.close_key(key_);
    key_ = 0;
  }

 private:
  Registry& registry_;
  RegKey key_;
};

}  // namespace tv
