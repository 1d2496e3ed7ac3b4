// The contract tests' platform under Wine or Windows: a scratch key under
// HKLM\Software and a scratch directory under the temporary directory.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/win32/places_win.h"
#include "platform/win32/win32_platform.h"
#include "platform/win_types.h"
#include "tests/contract/contract_platform.h"
#include "tests/win32/registry_tree_win.h"

namespace tv::contract {

namespace {

using test::delete_tree;

// Appends the process id to the prefix, so two test processes running at once get different
// scratch names; the copy into a u16string takes each wchar_t unit as it stands, which on Windows
// is a 16-bit UTF-16 unit.
std::u16string scratch_name(const wchar_t* prefix) {
  const std::wstring name = prefix + std::to_wstring(GetCurrentProcessId());
  return std::u16string(name.begin(), name.end());
}

class Win32RegistryScratch : public RegistryScratch {
 public:
  // Any tree left under the same name is deleted before the key is created, so a run that died
  // before its destructor leaves nothing for a later process with the same id; the key is created
  // through the Win32Registry under test, and key() hands out that handle.
  Win32RegistryScratch() : name_(scratch_name(L"TvContract")) {
    delete_tree(software(), wide_string(name_));
    registry_.create_key(kHklm, u"Software\\" + name_, reg::kKeyAllAccess, &key_);
  }
  // The handle from the registry under test is closed before its tree is deleted, and the Software
  // handle opened by software() is closed last.
  ~Win32RegistryScratch() override {
    registry_.close_key(key_);
    delete_tree(software(), wide_string(name_));
    RegCloseKey(software_);
  }
  Registry& registry() override { return registry_; }
  RegKey key() override { return key_; }
  std::u16string name() override { return name_; }

 private:
  // Opens HKLM\Software on first use and keeps it in software_ for both deletions; if the open
  // fails, software_ stays null and the next call tries again.
  HKEY software() {
    if (!software_) RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS, &software_);
    return software_;
  }
  Win32Registry registry_;
  std::u16string name_;
  RegKey key_ = 0;
  HKEY software_ = nullptr;
};

class Win32FilesScratch : public FilesScratch {
 public:
  // GetTempPathW's answer ends in a backslash, which is dropped before the scratch name is
  // appended; errors from removing a leftover directory or creating the new one are ignored.
  Win32FilesScratch() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring dir(temp, n);
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    const std::u16string name = scratch_name(L"tvcontract");
    dir += L"\\" + std::wstring(name.begin(), name.end());
    path_ = dir;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
  }
  ~Win32FilesScratch() override {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Files& files() override { return files_; }
  std::u16string directory() override {
    const std::wstring w = path_.wstring();
    return std::u16string(w.begin(), w.end());
  }
  Places& places() override { return places_; }
  // Returns false when no link exists afterwards, so the caller can tell a refused link from a
  // made one.
  bool link_directory(std::u16string_view target, std::u16string_view link) override {
    const std::wstring t = wide_string(target), l = wide_string(link);
    // 2: SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, for developer mode.
    // Wine 8 answers TRUE without making a link: ask the file system.
    if (!CreateSymbolicLinkW(l.c_str(), t.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 2)) return false;
    // A directory symbolic link shows as a reparse point, so these attributes show whether a link
    // was really made.
    const DWORD attributes = GetFileAttributesW(l.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }

 private:
  Win32Files files_;
  Win32Places places_;
  std::filesystem::path path_;
};

}  // namespace

// Each call makes a fresh scratch, whose key or directory lasts as long as the returned object.
std::unique_ptr<RegistryScratch> make_registry_scratch() {
  return std::make_unique<Win32RegistryScratch>();
}
std::unique_ptr<FilesScratch> make_files_scratch() { return std::make_unique<Win32FilesScratch>(); }

}  // namespace tv::contract
