// Registry state that no installation of ours writes, as another program or a
// hand edit may leave it: InstallLocation at and past its bound, of the wrong
// type; version-key names longer than the scan's buffer; a 2.0 key with many
// thousands of sub-keys; carried values of every type and size. Nothing may
// crash or read outside a buffer (the sanitizer build runs these), and each
// result is the documented one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_places.h"
#include "platform/host/host_registry.h"
#include "platform/host/host_ui.h"
#include "platform/text.h"
#include "platform/win_types.h"
#include "product/exit_codes.h"
#include "registry/registration.h"
#include "tests/unit/temp_dir.h"
#include "uninstall/uninstall.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kEntry =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";
constexpr std::u16string_view kVersions = u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0";
constexpr std::u16string_view kOwnKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316";

std::vector<uint8_t> units_of(std::u16string_view text, bool terminator) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8)});
  if (terminator) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Creates the key (and its parents) and sets one value with exact bytes.
void set_raw(HostRegistry& registry, std::u16string_view key_path, std::u16string_view name,
             uint32_t type, const std::vector<uint8_t>& data) {
  constexpr std::u16string_view kRoot = u"HKEY_LOCAL_MACHINE\\";
  ASSERT_TRUE(key_path.starts_with(kRoot));
  RegKey key = 0;
  ASSERT_EQ(registry.create_key(kHklm, key_path.substr(kRoot.size()), reg::kKeyAllAccess, &key), 0u);
  ASSERT_EQ(registry.set_value(key, name, type, data.data(), static_cast<uint32_t>(data.size())), 0u);
  registry.close_key(key);
}

void make_key(HostRegistry& registry, std::u16string_view key_path) {
  constexpr std::u16string_view kRoot = u"HKEY_LOCAL_MACHINE\\";
  RegKey key = 0;
  ASSERT_EQ(registry.create_key(kHklm, key_path.substr(kRoot.size()), reg::kKeyAllAccess, &key), 0u);
  registry.close_key(key);
}

// A path of exactly `length` characters under C:\, in components of 200.
std::u16string long_path(size_t length) {
  std::u16string path = u"C:";
  while (path.size() + 201 < length) path += u"\\" + std::u16string(200, u'L');
  path += u"\\" + std::u16string(length - path.size() - 1, u'L');
  return path;
}

class HostileUninstall : public ::testing::Test {
 protected:
  HostileUninstall() {
    root_ = test::make_temp_dir("tv-hostile-");
    files_ = std::make_unique<HostFiles>(root_);
    make_key(registry, std::u16string(kOwnKey));
    make_key(registry, std::u16string(kEntry));
  }
  ~HostileUninstall() override { fs::remove_all(root_); }

  // A file, and a sub-directory with a file when its paths fit the removal's
  // 1026-unit buffer (at 1023 characters only "\f" does).
  void plant(std::u16string_view directory) {
    const bool deep = directory.size() + 7 < 1026;
    for (const char16_t* name : {u"\\f", u"\\sub\\g"}) {
      if (!deep && name[1] == u's') continue;
      const fs::path p = files_->host_path(std::u16string(directory) + name);
      fs::create_directories(p.parent_path());
      std::ofstream(p) << "x";
    }
  }
  int run() {
    HostPlaces places(*files_);
    UninstallContext context{registry, *files_, messages, places,
                             u"C:\\users\\All Users\\Desktop"};
    return uninstall(context).exit_code;
  }
  bool exists(std::u16string_view path) const { return fs::exists(files_->host_path(path)); }

  std::string root_;
  std::unique_ptr<HostFiles> files_;
  HostRegistry registry;
  RecordedMessages messages;
};

// The value's type is never looked at: its bytes are read as UTF-16 text up to
// the first terminator, never past the bytes stored, and the text then has to
// name an install directory like any other.
TEST_F(HostileUninstall, InstallLocationOfAnyTypeAndLength) {
  const std::u16string tree = u"C:\\Apps\\Lexor";
  const std::u16string at_bound = long_path(1023);
  const struct {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    std::u16string directory;  // planted before the run; empty: none
    int code;
    bool removed;              // the planted tree is gone
    bool refused;              // the "not an installation folder" message
  } kCases[] = {
      {"1023 characters and the terminator fill 2048 bytes", reg::kSz, units_of(at_bound, true),
       at_bound, kExitOk, true, false},
      {"1024 characters and the terminator exceed the bound", reg::kSz,
       units_of(long_path(1024), true), at_bound, kExitUninstallIncomplete, false, false},
      {"REG_BINARY holding a path", reg::kBinary, units_of(tree, false), tree, kExitOk, true,
       false},
      {"REG_EXPAND_SZ holding a path", reg::kExpandSz, units_of(tree, true), tree, kExitOk, true,
       false},
      {"REG_MULTI_SZ: the first string", reg::kMultiSz,
       [&] {
         auto b = units_of(tree, true);
         auto more = units_of(u"D:\\other", true);
         b.insert(b.end(), more.begin(), more.end());
         b.insert(b.end(), {0, 0});
         return b;
       }(),
       tree, kExitOk, true, false},
      {"REG_DWORD reads as \"C:\", not absolute", reg::kDword, {'C', 0, ':', 0}, tree,
       kExitUninstallIncomplete, false, true},
      {"REG_DWORD 0 is an empty location", reg::kDword, {0, 0, 0, 0}, tree, kExitOk, false, false},
      {"REG_QWORD of a drive root", reg::kQword, {'C', 0, ':', 0, '\\', 0, 0, 0}, tree,
       kExitUninstallIncomplete, false, true},
      {"REG_BINARY of one byte", reg::kBinary, {'C'}, tree, kExitOk, false, false},
      {"REG_BINARY of no bytes", reg::kBinary, {}, tree, kExitOk, false, false},
      {"REG_NONE of high bytes", reg::kNone, std::vector<uint8_t>(300, 0xFF), tree,
       kExitUninstallIncomplete, false, true},
      {"REG_BINARY of 2049 bytes", reg::kBinary, std::vector<uint8_t>(2049, 'A'), tree,
       kExitUninstallIncomplete, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    plant(c.directory);
    set_raw(registry, kEntry, u"InstallLocation", c.type, c.data);
    messages.shown.clear();
    EXPECT_EQ(run(), c.code);
    EXPECT_EQ(!exists(c.directory + u"\\f"), c.removed);
    EXPECT_EQ(!exists(c.directory), c.removed);
    ASSERT_EQ(messages.shown.size(), (c.removed || c.refused) ? 1u : 0u);
    if (!messages.shown.empty()) {
      EXPECT_EQ(messages.shown[0].title, c.refused ? u"Uninstall" : u"Uninstall Complete");
    }
    EXPECT_EQ(registry.key_exists(kEntry), !c.removed);
    EXPECT_EQ(registry.open_handles(), 0u);
    EXPECT_EQ(files_->open_handles(), 0u);
    // Put back what a completed uninstall removed, for the next row.
    make_key(registry, std::u16string(kOwnKey));
    make_key(registry, std::u16string(kEntry));
  }
}

// A registry with the uninstall keys of every Windows, for one registration.
struct Versions {
  Versions() {
    make_key(registry, u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  }
  int run() {
    const RegistrationInput input{u"C:\\Program Files\\Tavrine",
                                  u"C:\\Program Files\\Tavrine\\tvmgr.exe", own_block()};
    return register_release(registry, messages, input).exit_code;
  }
  void version_key(std::u16string_view name) {
    make_key(registry, std::u16string(kVersions) + u"\\" + std::u16string(name));
  }

  HostRegistry registry;
  RecordedMessages messages;
};

// A name that fits the 49-character buffer (48 characters) is read as a
// number; a longer one cannot be read and counts as 0, whatever it holds.
TEST(HostileVersions, NamesAtAndPastTheScanBuffer) {
  const struct {
    std::u16string name;
    int result;
  } kCases[] = {
      {u"20190101" + std::u16string(40, u'x'), kExitNewerInstalled},
      {u"20190101" + std::u16string(41, u'x'), kExitOk},
      {std::u16string(48, u'9'), kExitNewerInstalled},  // clamped to 2147483647
      {std::u16string(49, u'9'), kExitOk},
      {std::u16string(200, u'9'), kExitOk},
      {u"2019" + std::u16string(196, u'0'), kExitOk},
      {std::u16string(47, u' ') + u"9", kExitOk},     // 9 is no release above ours
      {std::u16string(46, u' ') + u"-1", kExitNewerInstalled},
      {std::u16string(47, u' ') + u"-1", kExitOk},    // 49 characters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(to_utf8(c.name.substr(0, 12)) + "... of " + std::to_string(c.name.size()));
    Versions fresh;
    fresh.version_key(c.name);
    EXPECT_EQ(fresh.run(), c.result);
    EXPECT_EQ(fresh.registry.key_exists(kOwnKey), c.result == kExitOk);
    EXPECT_EQ(fresh.messages.shown.size(), c.result == kExitNewerInstalled ? 1u : 0u);
    EXPECT_EQ(fresh.registry.open_handles(), 0u);
  }
}

// Thousands of sub-keys are all scanned: the previous release is found
// wherever it lies among them, and a newer one at the very end still stops.
TEST(HostileVersions, ThousandsOfSubKeys) {
  for (const bool newer_last : {false, true}) {
    SCOPED_TRACE(newer_last ? "a newer release last" : "the previous release last");
    Versions fresh;
    for (int i = 0; i < 8000; ++i) fresh.version_key(decimal(i) + u"x");
    set_raw(fresh.registry, std::u16string(kVersions) + u"\\20170101", u"deflang", reg::kDword,
            {7, 0, 0, 0});
    if (newer_last) fresh.version_key(u"20180317");
    const int result = fresh.run();
    EXPECT_EQ(result, newer_last ? kExitNewerInstalled : kExitOk);
    if (!newer_last) {
      const auto carried = fresh.registry.value(kOwnKey, u"DefLang");
      ASSERT_TRUE(carried);
      EXPECT_EQ(carried->data, (std::vector<uint8_t>{7, 0, 0, 0}));
    }
    EXPECT_EQ(fresh.registry.open_handles(), 0u);
  }
}

// Each carried value stored with every type and a range of sizes: a value
// within its bound (4 bytes for a number, 255 for a text) is taken byte for
// byte whatever its type and written back in the carried type; a larger one
// is not carried. Texts end at their first zero unit, inside their field.
TEST(HostileVersions, CarriedValuesOfEveryTypeAndSize) {
  const struct {
    const char16_t* read_as;
    const char16_t* written_as;
    bool text;
  } kFields[] = {
      {u"serverdefault", u"ServerDefault", true}, {u"serverlock", u"ServerLock", false},
      {u"demo", u"demo", false},                  {u"admin", u"admin", false},
      {u"deflang", u"DefLang", false},            {u"noverwarn", u"NoVerWarn", false},
      {u"noservverwarn", u"NoServVerWarn", false}, {u"DriverPosBug", u"DriverPosBug", false},
      {u"docpath", u"DocPath", true},             {u"mediaplayer", u"MediaPlayer", true},
      {u"browser", u"Browser", true},
  };
  const uint32_t kTypes[] = {reg::kNone,     reg::kSz,    reg::kExpandSz, reg::kBinary,
                             reg::kDword,    reg::kMultiSz, reg::kQword,  0x12345678};
  const size_t kSizes[] = {0, 1, 2, 3, 4, 5, 8, 253, 254, 255, 256, 257, 4096};
  for (const auto& field : kFields) {
    for (uint32_t type : kTypes) {
      for (size_t size : kSizes) {
        SCOPED_TRACE(to_utf8(field.read_as) + " type " + std::to_string(type) + " size " +
                     std::to_string(size));
        // Bytes without a zero, so a text has no terminator of its own.
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>('A' + i % 26);
        Versions fresh;
        set_raw(fresh.registry, std::u16string(kVersions) + u"\\20170101", field.read_as, type, data);
        ASSERT_EQ(fresh.run(), kExitOk);

        std::optional<RegValue> expected;
        const size_t bound = field.text ? 255 : 4;
        if (size > 0 && size <= bound) {
          if (field.text) {
            // The field is zero beyond what was read: an odd last byte is
            // the low half of a unit whose high half is zero.
            std::vector<uint8_t> stored = data;
            if (stored.size() % 2) stored.push_back(0);
            stored.insert(stored.end(), {0, 0});
            expected = RegValue{reg::kSz, stored};
          } else {
            std::vector<uint8_t> number = data;
            number.resize(4, 0);
            expected = RegValue{reg::kDword, number};
          }
        }
        const auto written = fresh.registry.value(kOwnKey, field.written_as);
        ASSERT_EQ(written.has_value(), expected.has_value());
        if (written) {
          EXPECT_EQ(written->type, expected->type);
          EXPECT_EQ(written->data, expected->data);
        }
        EXPECT_EQ(fresh.registry.value_names(kOwnKey).size(), expected ? 1u : 0u);
      }
    }
  }
}

}  // namespace
}  // namespace tv
