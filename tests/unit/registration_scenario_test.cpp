// Registration over each .reg fixture, with each kind of customization block:
// the whole hive is compared with the fixture plus the expected changes, so a
// key or value touched outside them shows up as a difference.
#include <gtest/gtest.h>

#include "platform/host/host_ui.h"
#include "platform/win_types.h"
#include "registry/registration.h"
#include "tests/unit/registration_fixture.h"

namespace tv {
namespace {

using testing::BlockBytes;
using testing::customized_block;
using testing::initial_block;

// ENTRY is the full uninstall entry for the default directory run_registration uses, so cases with
// that directory can reuse it unchanged.
#define VERSION_KEY "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316]\n"
#define SERVERS_KEY "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\Servers]\n"
#define ENTRY                                                                      \
  "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\n" \
  "\"DisplayName\"=\"Lexor Version 2018 03 16 B\"\n"                               \
  "\"DisplayIcon\"=\"C:\\\\Program Files\\\\Tavrine\\\\tvmgr.exe\"\n"               \
  "\"UninstallString\"=\"\\\"C:\\\\Program Files\\\\Tavrine\\\\tvsetup.exe\\\" /uninstall\"\n" \
  "\"InstallLocation\"=\"C:\\\\Program Files\\\\Tavrine\"\n"                          \
  "\"DisplayVersion\"=\"2018.03.16.B\"\n\"Publisher\"=\"Tavrine\"\n"                    \
  "\"EstimatedSize\"=dword:0\n\"NoModify\"=dword:1\n\"NoRepair\"=dword:1\n"             \
  "\"QuietUninstallString\"=\"\\\"C:\\\\Program Files\\\\Tavrine\\\\tvsetup.exe\\\" /uninstall /q\"\n"

// Expected when the hive already holds a newer release. Those cases return 5 with empty changes,
// so the hive must stay as loaded.
const RecordedMessage kNewer{
    u"This system already has a newer version of the Lexor software installed than this one.   "
    u"You cannot install this version unless you manually uninstall the current one.",
    u"Newer Version", mb::kIconError};

// Snapshot of one run, taken after register_release returns, so the hive text and handle count
// show its end state.
struct Outcome {
  int result;
  std::vector<RecordedMessage> messages;
  std::string export_text;
  size_t open_handles;
};

// Both the install directory and the DisplayIcon path come from one directory, so changing it
// moves every path value in the entry together.
Outcome run_registration(HostRegistry& registry, const BlockBytes& block,
                         std::u16string directory = u"C:\\Program Files\\Tavrine") {
  RecordedMessages messages;
  const RegistrationInput input{directory, directory + u"\\tvmgr.exe", Block(block)};
  // Only the numeric code is kept; windows_error is checked in the failure tests instead.
  const int result = registration_code(register_release(registry, messages, input));
  return {result, messages.shown, registry.export_text(), registry.open_handles()};
}

// result is 0 for a completed registration and 5 when a newer release blocks it. In the blocked
// cases newer_message is true.
struct Scenario {
  const char* fixture;
  int result;
  bool newer_message;
  const char* changes;  // regedit text applied to the fixture to give the expected hive
};

TEST(Registration, EachFixtureWithAPlainBlock) {
  // The expected text shows 126-character strings being carried. In the 127 case DocPath is absent
  // while the 126-character MediaPlayer and Browser values are kept.
  const std::string dd(126, 'd'), mm(126, 'm'), bb(126, 'b');
  const std::string docpath_126 = VERSION_KEY "\"DocPath\"=\"" + dd + "\"\n" SERVERS_KEY ENTRY;
  const std::string docpath_127 = VERSION_KEY "\"MediaPlayer\"=\"" + mm + "\"\n\"Browser\"=\"" +
                                  bb + "\"\n" SERVERS_KEY ENTRY;
  // Fixtures whose names read as a higher release number stop with 5. For example, minus_one reads
  // as 4294967295 and name_48_chars reads its leading date, while name_49_chars counts as no
  // release and registration goes on.
  const Scenario kCases[] = {
      {"first_install", 0, false, VERSION_KEY SERVERS_KEY ENTRY},
      {"only_servers", 0, false, VERSION_KEY SERVERS_KEY ENTRY},
      {"previous_20170101", 0, false,
       VERSION_KEY "\"ServerDefault\"=\"srv01\"\n\"ServerLock\"=dword:1\n"
                   "\"DocPath\"=\"\\\\\\\\host\\\\docs\"\n\"DefLang\"=dword:7\n" ENTRY},
      // The same release: its carried values go back into it; DefLang (0) and
      // Extra stay as they were; the entry's values are replaced, Custom stays.
      {"same_release", 0, false,
       VERSION_KEY "\"serverdefault\"=\"old01\"\n\"ServerLock\"=dword:2\n" ENTRY},
      {"newer_20190101", 5, true, ""},
      {"leading_zero", 0, false, VERSION_KEY SERVERS_KEY ENTRY},
      {"minus_one", 5, true, ""},
      {"two_releases_newer_first", 0, false,
       VERSION_KEY "\"ServerDefault\"=\"srv17\"\n" SERVERS_KEY ENTRY},
      {"two_releases_older_first", 0, false,
       VERSION_KEY "\"ServerDefault\"=\"srv17\"\n" SERVERS_KEY ENTRY},
      {"name_48_chars", 5, true, ""},
      {"name_49_chars", 0, false, VERSION_KEY "\"ServerDefault\"=\"srv17\"\n" SERVERS_KEY ENTRY},
      {"carry_serverlock_case", 0, false, VERSION_KEY "\"ServerLock\"=dword:2\n" SERVERS_KEY ENTRY},
      {"carry_zero_numbers", 0, false, VERSION_KEY "\"NoVerWarn\"=dword:3\n" SERVERS_KEY ENTRY},
      {"carry_docpath_126", 0, false, docpath_126.c_str()},
      {"carry_docpath_127", 0, false, docpath_127.c_str()},
      {"carry_demo_8_bytes", 0, false, VERSION_KEY "\"admin\"=dword:1\n" SERVERS_KEY ENTRY},
      {"carry_serverlock_sz", 0, false, VERSION_KEY "\"ServerLock\"=dword:31\n" SERVERS_KEY ENTRY},
      {"carry_all_values", 0, false,
       VERSION_KEY "\"ServerDefault\"=\"srv01\"\n\"ServerLock\"=dword:1\n\"demo\"=dword:1\n"
                   "\"admin\"=dword:1\n\"DefLang\"=dword:409\n\"NoVerWarn\"=dword:1\n"
                   "\"NoServVerWarn\"=dword:1\n\"DocPath\"=\"\\\\\\\\host\\\\docs\"\n"
                   "\"MediaPlayer\"=\"C:\\\\Players\\\\play.exe\"\n"
                   "\"Browser\"=\"C:\\\\Browsers\\\\browse.exe\"\n\"DriverPosBug\"=dword:1\n"
                   SERVERS_KEY ENTRY},
      {"carry_empty_key", 0, false, VERSION_KEY SERVERS_KEY ENTRY},
  };
  // Actual and expected hives start from the same fixture, so any key or value touched outside the
  // case's changes shows up in the comparison.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fixture);
    HostRegistry actual, expected;
    ASSERT_TRUE(testing::load_fixture(actual, c.fixture));
    ASSERT_TRUE(testing::load_fixture(expected, c.fixture));
    ASSERT_TRUE(testing::apply_changes(expected, c.changes));
    const Outcome out = run_registration(actual, initial_block());
    EXPECT_EQ(out.result, c.result);
    // Exactly one newer-version box or none at all; no other message may appear.
    EXPECT_EQ(out.messages, c.newer_message ? std::vector{kNewer} : std::vector<RecordedMessage>{});
    EXPECT_EQ(out.export_text, expected.export_text());
    EXPECT_EQ(out.open_handles, 0u);
  }
}

// The customized block is applied after the carried values. By the expected text: lock mode 0
// drops ServerLock, an empty server keeps the carried one, an empty documentation path leaves no
// DocPath, and text with a leading blank writes neither value.
TEST(Registration, CustomizedBlockOnTopOfTheCarriedSettings) {
  const struct {
    const char* fixture;
    BlockBytes block;
    // Regedit text applied to the fixture; "=-" deletes a value.
    const char* changes;
  } kCases[] = {
      // previous_20170101 carries srv01, ServerLock 1, \\host\docs, DefLang 7.
      {"previous_20170101", customized_block("srv02", "\\\\docs\\new", 0),
       VERSION_KEY "\"ServerDefault\"=\"srv02\"\n\"DocPath\"=\"\\\\\\\\docs\\\\new\"\n"
                   "\"DefLang\"=dword:7\n" ENTRY},
      {"previous_20170101", customized_block("srv02", "", 1),
       VERSION_KEY "\"ServerDefault\"=\"srv02\"\n\"ServerLock\"=dword:1\n\"DefLang\"=dword:7\n" ENTRY},
      {"previous_20170101", customized_block("srv02", "D:\\docs", 2),
       VERSION_KEY "\"ServerDefault\"=\"srv02\"\n\"ServerLock\"=dword:2\n"
                   "\"DocPath\"=\"D:\\\\docs\"\n\"DefLang\"=dword:7\n" ENTRY},
      {"previous_20170101", customized_block("", "D:\\docs", 1),  // mode 10
       VERSION_KEY "\"ServerDefault\"=\"srv01\"\n\"ServerLock\"=dword:1\n"
                   "\"DocPath\"=\"D:\\\\docs\"\n\"DefLang\"=dword:7\n" ENTRY},
      {"previous_20170101", customized_block(" srv02", " D:\\docs", 2),
       VERSION_KEY "\"ServerLock\"=dword:2\n\"DefLang\"=dword:7\n" ENTRY},
      {"first_install", customized_block("srv02", "", 0),
       VERSION_KEY "\"ServerDefault\"=\"srv02\"\n" SERVERS_KEY ENTRY},
      {"first_install", customized_block("", "D:\\docs", 0),
       VERSION_KEY "\"DocPath\"=\"D:\\\\docs\"\n" SERVERS_KEY ENTRY},
      // The same release again: the block acts on the key's own values.
      {"same_release", customized_block("srv02", "", 0),
       VERSION_KEY "\"serverdefault\"=\"srv02\"\n\"ServerLock\"=-\n" ENTRY},
      {"same_release", customized_block("", "D:\\docs", 0),
       VERSION_KEY "\"DocPath\"=\"D:\\\\docs\"\n" ENTRY},
  };
  // The trace labels block byte 0 as the lock mode and reads the server text from byte 1 as a
  // zero-terminated string.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.fixture) + " mode " + std::to_string(c.block[0]) + " " +
                 std::string(reinterpret_cast<const char*>(c.block.data()) + 1));
    HostRegistry actual, expected;
    ASSERT_TRUE(testing::load_fixture(actual, c.fixture));
    ASSERT_TRUE(testing::load_fixture(expected, c.fixture));
    ASSERT_TRUE(testing::apply_changes(expected, c.changes));
    const Outcome out = run_registration(actual, c.block);
    // Every customized case must complete and show nothing.
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(out.export_text, expected.export_text());
  }
}

// Installing to another directory must change every path in the entry, and only those.
TEST(Registration, InstallDirectoryInTheEntry) {
  HostRegistry registry;
  ASSERT_TRUE(testing::load_fixture(registry, "first_install"));
  ASSERT_EQ(run_registration(registry, initial_block(), u"D:\\Apps\\Lexor").result, 0);
  const std::u16string entry = u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor";
  // Builds REG_SZ data as stored: each UTF-16 unit low byte first, then a two-byte zero
  // terminator. For example, u"D:" becomes 44 00 3A 00 00 00.
  const auto text = [](std::u16string_view s) {
    std::vector<uint8_t> out;
    for (char16_t c : s) out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    out.insert(out.end(), {0, 0});
    return out;
  };
  EXPECT_EQ(registry.value(entry, u"UninstallString")->data,
            text(u"\"D:\\Apps\\Lexor\\tvsetup.exe\" /uninstall"));
  EXPECT_EQ(registry.value(entry, u"InstallLocation")->data, text(u"D:\\Apps\\Lexor"));
  EXPECT_EQ(registry.value(entry, u"DisplayIcon")->data, text(u"D:\\Apps\\Lexor\\tvmgr.exe"));
  // The entry must hold exactly these ten names in this order, with nothing extra.
  EXPECT_EQ(registry.value_names(entry),
            (std::vector<std::u16string>{u"DisplayName", u"DisplayIcon", u"UninstallString",
                                         u"InstallLocation", u"DisplayVersion", u"Publisher",
                                         u"EstimatedSize", u"NoModify", u"NoRepair",
                                         u"QuietUninstallString"}));
  EXPECT_EQ(registry.value(entry, u"QuietUninstallString")->data,
            text(u"\"D:\\Apps\\Lexor\\tvsetup.exe\" /uninstall /q"));
}

}  // namespace
}  // namespace tv
