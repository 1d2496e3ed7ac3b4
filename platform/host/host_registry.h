// An in-memory registry with the Windows rules: key and value names compared
// without regard to case (A to Z), values kept as exact bytes with their type,
// access masks honoured on every handle. It loads and saves regedit text
// ("Windows Registry Editor Version 5.00"), so one .reg fixture seeds a native
// test and, through `wine regedit /S`, the same scenario under Wine.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace tv {

enum class RegOp { kOpen, kCreate, kSubkeyCount, kEnum, kQuery, kSet, kDeleteValue, kDeleteKey };

struct RegValue {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

class HostRegistry : public Registry {
 public:
  HostRegistry();
  ~HostRegistry() override;

  // Loads regedit text (UTF-8, or UTF-16LE with its byte-order mark) on top of
  // what is there: [key] lines create keys, [-key] deletes a tree, "name"=...
  // sets values (strings, dword:, hex:, hex(n):), "name"=- deletes. Key paths
  // begin with HKEY_LOCAL_MACHINE. Returns false with *error on bad syntax.
  bool load_reg_text(std::string_view text, std::string* error = nullptr);
  bool load_reg_file(const std::string& path, std::string* error = nullptr);
  // The hive as regedit text, keys and values in name order (case folded), so
  // two exports can be compared line by line.
  std::string export_text() const;

  // A test refuses access: opening or creating the key at this full path
  // ("HKEY_LOCAL_MACHINE\Software") with an access that asks any bit of mask
  // fails with 5 (access denied). As the key's own security would, a mask
  // with KEY_CREATE_SUB_KEY also refuses new sub-keys under it, and one with
  // DELETE refuses deleting it. The rights of a parent handle never matter for
  // create and delete_key (Windows creates a sub-key under a KEY_READ handle).
  void refuse_access(std::u16string_view key_path, uint32_t mask);
  // Test seam: called before each operation with the key's full path (and the
  // sub-key or value name); a non-zero answer makes it fail with that code.
  // For open, create and delete_key the key is the parent and name the sub-key.
  // Loading regedit text does not call it.
  std::function<uint32_t(RegOp, std::u16string_view key_path, std::u16string_view name)> fault;

  // Inspection for tests, by full path such as
  // u"HKEY_LOCAL_MACHINE\\Software\\Tavrine".
  bool key_exists(std::u16string_view key_path) const;
  std::optional<RegValue> value(std::u16string_view key_path, std::u16string_view name) const;
  std::vector<std::u16string> value_names(std::u16string_view key_path) const;  // in set order
  // Sub-keys enumerate in creation order (Windows sorts them), so a test can
  // choose the order a scan sees.
  std::vector<std::u16string> subkey_names(std::u16string_view key_path) const;  // in enum order
  size_t open_handles() const;

  uint32_t open_key(RegKey parent, std::u16string_view name, uint32_t access, RegKey* out) override;
  uint32_t create_key(RegKey parent, std::u16string_view name, uint32_t access, RegKey* out) override;
  uint32_t subkey_count(RegKey key, uint32_t* count) override;
  uint32_t enum_key_a(RegKey key, uint32_t index, char* buffer, uint32_t* size) override;
  uint32_t query_value(RegKey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                       uint32_t* size) override;
  uint32_t set_value(RegKey key, std::u16string_view name, uint32_t type, const uint8_t* data,
                     uint32_t size) override;
  uint32_t delete_value(RegKey key, std::u16string_view name) override;
  uint32_t delete_key(RegKey parent, std::u16string_view name) override;
  uint32_t close_key(RegKey key) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv
