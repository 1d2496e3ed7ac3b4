// The Windows implementations of the platform interfaces: thin calls, with the
// Windows types kept inside the adapters.
#pragma once
#include <windows.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/run_log.h"
#include "platform/shortcut.h"
#include "platform/win32/wide_text.h"

namespace tv {

class Win32Environment : public Environment {
 public:
  std::optional<std::u16string> variable(std::u16string_view name) override;
  std::u16string module_path() override;
  bool is_user_an_admin() override;
};

// Message boxes owned by a window (or none), logged in the process's run
// log; on a window station nobody can see, answered without being shown.
class Win32Messages : public Messages {
 public:
  explicit Win32Messages(HWND owner = nullptr) : owner_(owner) {}
  int show(std::u16string_view text, std::u16string_view title, uint32_t style) override;
  void note(std::u16string_view line) override;

 private:
  HWND owner_;
};

// The process's run log: "Lexor Setup.log" in the temporary folder.
RunLog& process_log();
// The local date and time for the log's header.
LogTime local_time();
// Whether this process's window station is visible (WSF_VISIBLE): false for
// services and SYSTEM jobs, where nobody could answer a message box.
bool window_station_visible();

class Win32Files : public Files {
 public:
  uint32_t create_directory(std::u16string_view path) override;
  uint32_t create_directory_tree(std::u16string_view path) override;
  uint32_t open_for_read(std::u16string_view path, FileHandle* out) override;
  uint32_t create_always(std::u16string_view path, uint32_t share_mode, FileHandle* out) override;
  uint32_t file_size(FileHandle file, uint64_t* size) override;
  uint32_t read(FileHandle file, void* buffer, uint32_t count, uint32_t* done) override;
  uint32_t write(FileHandle file, const void* data, uint32_t count, uint32_t* done) override;
  void close(FileHandle file) override;
  uint32_t list_directory(std::u16string_view path, std::vector<DirEntry>* out) override;
  uint32_t delete_file(std::u16string_view path) override;
  uint32_t remove_directory(std::u16string_view path) override;
};

class Win32Registry : public Registry {
 public:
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
};

// Writes shortcuts through the shell-link object (CoInitialize ... CoUninitialize).
class Win32Shortcuts : public Shortcuts {
 public:
  uint32_t save(const ShortcutSpec& spec) override;
};

}  // namespace tv
