// Registration and the probe over the Windows registry (under Wine), on each
// .reg fixture imported with regedit, compared with the same run over the
// in-memory registry. It rewrites the product's keys, so it runs only under
// Wine, whose prefix is a throwaway.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/host/host_registry.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win_types.h"
#include "registry/registration.h"
#include "tests/unit/block_bytes.h"
#include "tests/win32/registry_tree_win.h"

namespace tv {
namespace {

using test::delete_tree;

// The subtrees the fixtures write and registration touches; each case clears, imports, copies and
// compares only these, and the test deletes them at its end.
constexpr const wchar_t* kRoots[] = {
    L"Software\\Tavrine",
    L"Software\\Vendor",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other",
};

// ntdll.dll exports wine_get_version only under Wine, so its presence is the test's condition for
// rewriting HKLM.
bool under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The fixtures beside this source file, as Wine's Z: drive shows them.
std::wstring fixture_path(const std::string& name) {
  // __FILE__ is taken as a host path with forward slashes, which the Wine prefix shows under Z:;
  // each character is widened on its own and every slash turned into a backslash.
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/')) + "/../fixtures/registry/" + name + ".reg";
  std::wstring out = L"Z:";
  for (char c : path) out += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return out;
}

// regedit /S imports without asking; true only if the process was started and ended within 30
// seconds, and its exit code is not read, so an import that went wrong shows up in the export
// comparison that follows.
bool import_with_regedit(const std::wstring& file) {
  std::wstring command = L"regedit.exe /S \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  const bool done = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return done;
}

std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Copies a key of the Windows registry, values and sub-keys, into the hive.
void copy_tree(const std::wstring& path, HostRegistry& into) {
  // A key that does not exist is skipped without creating anything, so a root the fixture lacks
  // stays absent from the hive too.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  RegKey target = 0;
  into.create_key(kHklm, u16(path), reg::kKeyAllAccess, &target);
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(65536);
  for (DWORD i = 0;; ++i) {
    // Both sizes are reset on each pass because RegEnumValueW overwrites them with the lengths it
    // returned; the loop ends at the first index that does not give ERROR_SUCCESS, which includes
    // ERROR_NO_MORE_ITEMS at the end.
    DWORD name_size = static_cast<DWORD>(name.size()), data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueW(key, i, name.data(), &name_size, nullptr, &type, data.data(), &data_size) !=
        ERROR_SUCCESS)
      break;
    into.set_value(target, u16(std::wstring(name.data(), name_size)), type, data.data(), data_size);
  }
  for (DWORD i = 0;; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &name_size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    // Depth first: each sub-key is opened again by its full path from HKLM and copied the same
    // way.
    copy_tree(path + L"\\" + std::wstring(name.data(), name_size), into);
  }
  into.close_key(target);
  RegCloseKey(key);
}

// Writes each message down as title, text and style, and answers 1 for every message, so two runs
// can be compared message for message.
class Recorded : public Messages {
 public:
  std::vector<std::u16string> shown;
  int show(std::u16string_view text, std::u16string_view title, uint32_t style) override {
    shown.push_back(std::u16string(title) + u": " + std::u16string(text) + u" " + decimal(style));
    return 1;
  }
};

struct Outcome {
  bool probe;
  int result;
  std::vector<std::u16string> messages;
};

// The probe runs before registration in both runs, so both registries see the probe with the
// fixture's state and registration after it.
Outcome run(Registry& registry, const RegistrationInput& input) {
  Outcome out;
  Recorded messages;
  out.probe = previous_installation(registry);
  out.result = registration_code(register_release(registry, messages, input));
  out.messages = messages.shown;
  return out;
}

// A block for kModeNotCustomized is left as test::fresh_block makes it; any other mode goes to
// patch_block with the server and document strings.
std::array<uint8_t, kBlockSize> block_of(uint8_t mode, std::string_view server, std::string_view doc) {
  std::array<uint8_t, kBlockSize> block = test::fresh_block();
  if (mode != kModeNotCustomized) patch_block(block, 0, server, doc, mode);
  return block;
}

TEST(RegistrationUnderWine, SameResultAsTheInMemoryRegistry) {
  if (!under_wine()) GTEST_SKIP() << "rewrites HKLM\\Software\\Tavrine: only in a Wine prefix";
  const struct {
    const char* fixture;
    std::array<uint8_t, kBlockSize> block;
  } kCases[] = {
      {"first_install", block_of(kModeNotCustomized, "", "")},
      {"only_servers", block_of(kModeNotCustomized, "", "")},
      {"previous_20170101", block_of(kModeNotCustomized, "", "")},
      {"previous_20170101", block_of(0, "srv02", "")},
      {"previous_20170101", block_of(2, "", "D:\\docs")},
      {"previous_20170101", block_of(1, " srv02", " D:\\docs")},
      {"same_release", block_of(kModeNotCustomized, "", "")},
      {"newer_20190101", block_of(kModeNotCustomized, "", "")},
      {"leading_zero", block_of(kModeNotCustomized, "", "")},
      {"minus_one", block_of(kModeNotCustomized, "", "")},
      {"two_releases_newer_first", block_of(kModeNotCustomized, "", "")},
      {"two_releases_older_first", block_of(kModeNotCustomized, "", "")},
      {"name_48_chars", block_of(kModeNotCustomized, "", "")},
      {"name_49_chars", block_of(kModeNotCustomized, "", "")},
      {"carry_serverlock_case", block_of(kModeNotCustomized, "", "")},
      {"carry_zero_numbers", block_of(kModeNotCustomized, "", "")},
      {"carry_docpath_126", block_of(kModeNotCustomized, "", "")},
      {"carry_docpath_127", block_of(kModeNotCustomized, "", "")},
      {"carry_demo_8_bytes", block_of(kModeNotCustomized, "", "")},
      {"carry_serverlock_sz", block_of(kModeNotCustomized, "", "")},
      {"carry_all_values", block_of(kModeNotCustomized, "", "")},
      {"carry_empty_key", block_of(kModeNotCustomized, "", "")},
  };
  // Each case loads the fixture into the in-memory hive, clears the roots and imports the same
  // file with regedit, then copies the roots back, so the loader is checked against regedit before
  // registration runs over either.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.fixture) + " mode " + std::to_string(c.block[0]));
    const RegistrationInput input{u"C:\\Program Files\\Tavrine",
                                  u"C:\\Program Files\\Tavrine\\tvmgr.exe", Block(c.block)};
    HostRegistry native;
    std::string error;
    ASSERT_TRUE(native.load_reg_file(narrow(fixture_path(c.fixture)), &error)) << error;
    for (const wchar_t* root : kRoots) delete_tree(HKEY_LOCAL_MACHINE, root);
    ASSERT_TRUE(import_with_regedit(fixture_path(c.fixture)));
    HostRegistry imported;
    for (const wchar_t* root : kRoots) copy_tree(root, imported);
    EXPECT_EQ(imported.export_text(), native.export_text()) << "regedit and our loader differ";
    // run changes the in-memory hive, so after the native run native.export_text() is the expected
    // end state that the Windows registry's copy must match.
    const Outcome want = run(native, input);
    Win32Registry windows;
    const Outcome got = run(windows, input);
    HostRegistry after;
    for (const wchar_t* root : kRoots) copy_tree(root, after);
    EXPECT_EQ(got.probe, want.probe);
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.messages, want.messages);
    EXPECT_EQ(after.export_text(), native.export_text());
  }
  // Leaves the roots empty for whatever runs next in the prefix.
  for (const wchar_t* root : kRoots) delete_tree(HKEY_LOCAL_MACHINE, root);
}

}  // namespace
}  // namespace tv
