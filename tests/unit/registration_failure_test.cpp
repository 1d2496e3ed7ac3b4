// Registration when a registry operation fails: the result, the message, and
// what is left behind (nothing is rolled back).
#include <gtest/gtest.h>

#include "platform/host/host_ui.h"
#include "platform/win_types.h"
#include "registry/registration.h"
#include "tests/unit/registration_fixture.h"

namespace tv {
namespace {

// These fragments are regedit text that string-literal concatenation joins into each case's
// expected changes; FAMILY has no brackets, so it can be wrapped as a key header or extended by a
// sub-key.
#define FAMILY "HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0"
#define VERSION_KEY "[" FAMILY "\\20180316]\n"
#define SERVERS_KEY "[" FAMILY "\\Servers]\n"
#define ENTRY_KEY "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\n"
// ENTRY_VALUES is the uninstall entry without DisplayName and DisplayIcon. That lets the case
// refusing DisplayIcon list every other entry value and add DisplayName alone.
#define ENTRY_VALUES                                                               \
  "\"UninstallString\"=\"\\\"C:\\\\Lexor\\\\tvsetup.exe\\\" /uninstall\"\n"          \
  "\"InstallLocation\"=\"C:\\\\Lexor\"\n"                                                 \
  "\"DisplayVersion\"=\"2018.03.16.B\"\n\"Publisher\"=\"Tavrine\"\n"                    \
  "\"EstimatedSize\"=dword:0\n\"NoModify\"=dword:1\n\"NoRepair\"=dword:1\n"             \
  "\"QuietUninstallString\"=\"\\\"C:\\\\Lexor\\\\tvsetup.exe\\\" /uninstall /q\"\n"
// ENTRY_ALL is the complete entry, as written by a run that gets past every step of the uninstall
// path.
#define ENTRY_ALL ENTRY_VALUES "\"DisplayName\"=\"Lexor Version 2018 03 16 B\"\n" \
                  "\"DisplayIcon\"=\"C:\\\\Lexor\\\\tvmgr.exe\"\n"
// These are the values carried over from the older release key of previous_20170101. Cases that
// fail along the uninstall path expect them in the new version key, with no entry at all.
#define CARRIED "\"ServerDefault\"=\"srv01\"\n\"ServerLock\"=dword:1\n" \
                "\"DocPath\"=\"\\\\\\\\host\\\\docs\"\n\"DefLang\"=dword:7\n"

// Expected when a create fails along the family path. A failed create of the entry key itself
// shows nothing, as its case's empty message list shows.
const RecordedMessage kCannotCreate{u"Cannot create regisitry keys required", u"Registry error",
                                    mb::kOk};
// Expected only when counting the existing release sub-keys fails.
const RecordedMessage kCannotCount{u"Unable to open registry key for writing.", u"System Error",
                                   mb::kOk};

// Each case fails exactly one registry operation, matched by kind and by name. It then compares
// the whole hive with the fixture plus the changes made before the failure, since nothing is
// undone.
TEST(Registration, FailuresLeaveWhatWasDone) {
  const struct {
    const char* name;
    const char* fixture;
    RegOp op;
    std::u16string_view target;  // the sub-key or value name the failing operation names
    // registration_code: 10 where registration stops, 0 where it skips the failed step and goes
    // on.
    int result;
    std::vector<RecordedMessage> messages;
    // Regedit text for what is left behind. An empty string means the hive must stay exactly as
    // loaded.
    const char* changes;
  } kCases[] = {
      {"Tavrine", "first_install", RegOp::kCreate, u"Tavrine", 10, {kCannotCreate}, ""},
      {"Corvelle", "first_install", RegOp::kCreate, u"Corvelle", 10, {kCannotCreate},
       "[HKEY_LOCAL_MACHINE\\Software\\Tavrine]\n"},
      {"2.0", "first_install", RegOp::kCreate, u"2.0", 10, {kCannotCreate},
       "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle]\n"},
      {"count", "previous_20170101", RegOp::kSubkeyCount, u"", 10, {kCannotCount}, ""},
      {"version key, first", "first_install", RegOp::kCreate, u"20180316", 10, {kCannotCreate},
       "[" FAMILY "]\n"},
      {"version key, after the read", "previous_20170101", RegOp::kCreate, u"20180316", 10,
       {kCannotCreate}, ""},
      {"previous key refused", "previous_20170101", RegOp::kOpen, u"20170101", 0, {},
       VERSION_KEY ENTRY_KEY ENTRY_ALL},
      {"Servers", "only_servers", RegOp::kCreate, u"Servers", 10, {kCannotCreate}, VERSION_KEY},
      {"Microsoft", "previous_20170101", RegOp::kOpen, u"Microsoft", 10, {}, VERSION_KEY CARRIED},
      {"Windows", "previous_20170101", RegOp::kOpen, u"Windows", 10, {}, VERSION_KEY CARRIED},
      {"CurrentVersion", "previous_20170101", RegOp::kOpen, u"CurrentVersion", 10, {},
       VERSION_KEY CARRIED},
      {"Uninstall", "previous_20170101", RegOp::kOpen, u"Uninstall", 10, {}, VERSION_KEY CARRIED},
      {"Lexor", "previous_20170101", RegOp::kCreate, u"Lexor", 10, {}, VERSION_KEY CARRIED},
      {"a carried value", "previous_20170101", RegOp::kSet, u"ServerLock", 0, {},
       VERSION_KEY "\"ServerDefault\"=\"srv01\"\n\"DocPath\"=\"\\\\\\\\host\\\\docs\"\n"
                   "\"DefLang\"=dword:7\n" ENTRY_KEY ENTRY_ALL},
      {"an entry value", "first_install", RegOp::kSet, u"DisplayIcon", 0, {},
       VERSION_KEY SERVERS_KEY ENTRY_KEY ENTRY_VALUES "\"DisplayName\"=\"Lexor Version 2018 03 16 B\"\n"},
  };
  // The same fixture is loaded twice, so the expected hive differs from the starting one only by
  // the case's changes.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HostRegistry registry, expected;
    ASSERT_TRUE(testing::load_fixture(registry, c.fixture));
    ASSERT_TRUE(testing::load_fixture(expected, c.fixture));
    ASSERT_TRUE(testing::apply_changes(expected, c.changes));
    int hits = 0;
    // The hook sees every operation; returning 0 lets it through. Only the operation matching both
    // kind and name fails, with access denied for an open and a write fault for anything else.
    registry.fault = [&](RegOp op, std::u16string_view, std::u16string_view name) -> uint32_t {
      if (op != c.op || name != c.target) return 0;
      ++hits;
      return c.op == RegOp::kOpen ? win_error::kAccessDenied : win_error::kWriteFault;
    };
    RecordedMessages messages;
    const auto block = testing::initial_block();
    const RegistrationInput input{u"C:\\Lexor", u"C:\\Lexor\\tvmgr.exe", Block(block)};
    const Outcome outcome = register_release(registry, messages, input);
    EXPECT_EQ(registration_code(outcome), c.result);
    // A failure carries the error that was injected; a registration that goes on has none.
    const uint32_t injected = c.op == RegOp::kOpen ? win_error::kAccessDenied : win_error::kWriteFault;
    // The injected code must come back only when the run stopped with 10. The cases that return 0
    // swallow the failure and report no error.
    EXPECT_EQ(outcome.windows_error, c.result == 10 ? injected : 0u);
    // Exactly one matching call proves the failed step was neither retried nor reached twice.
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(messages.shown, c.messages);
    EXPECT_EQ(registry.export_text(), expected.export_text());
    // Every key opened before the failure must have been closed on the way out.
    EXPECT_EQ(registry.open_handles(), 0u);
  }
}

// Without the right to write under Software (no administrator), nothing is
// shown and nothing changes.
TEST(Registration, SoftwareRefusedGivesTenWithoutAMessage) {
  HostRegistry registry;
  ASSERT_TRUE(testing::load_fixture(registry, "previous_20170101"));
  const std::string before = registry.export_text();
  // Every right but reading is refused, so Software can still be read but any open asking for more
  // fails with access denied.
  registry.refuse_access(u"HKEY_LOCAL_MACHINE\\Software", reg::kKeyAllAccess & ~reg::kKeyRead);
  RecordedMessages messages;
  const auto block = testing::customized_block("srv02", "D:\\docs", 1);
  const RegistrationInput input{u"C:\\Lexor", u"C:\\Lexor\\tvmgr.exe", Block(block)};
  const Outcome outcome = register_release(registry, messages, input);
  EXPECT_EQ(registration_code(outcome), 10);
  EXPECT_EQ(outcome.windows_error, win_error::kAccessDenied);  // the refused open of Software
  EXPECT_TRUE(messages.shown.empty());
  // The refusal comes before any write, so the exported hive is unchanged.
  EXPECT_EQ(registry.export_text(), before);
  EXPECT_EQ(registry.open_handles(), 0u);
}

}  // namespace
}  // namespace tv
