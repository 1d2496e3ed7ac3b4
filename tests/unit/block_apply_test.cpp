// The customization block applied to a version key that already holds
// carried settings.
#include <gtest/gtest.h>

#include "custom/block.h"
#include "platform/win_types.h"
#include "tests/unit/registration_fixture.h"

namespace tv {
namespace {

using testing::BlockBytes;
using testing::customized_block;

constexpr std::u16string_view kKey = u"HKEY_LOCAL_MACHINE\\V";
// The version key starts with all four values that a block can change, so each case's expected
// registry is this text followed by the case's changes, where "=-" deletes a value.
constexpr char kCarried[] =
    "[HKEY_LOCAL_MACHINE\\V]\n\"ServerLock\"=dword:2\n\"ServerDefault\"=\"old\"\n"
    "\"DocPath\"=\"olddocs\"\n\"DefLang\"=dword:7\n";

// The mode byte is 1 (customized, lock) and every other byte is 's'. With no NUL anywhere, the
// server name runs to the block's end (160 bytes), and the documentation path is read as empty.
BlockBytes without_nuls() {
  BlockBytes block;
  block.fill('s');
  block[0] = 1;
  return block;
}

// The cases show that lock 0 deletes ServerLock and lock 2 leaves it alone. A server given without
// a path deletes DocPath, a path given without a server changes only DocPath, and values with
// leading spaces are deleted.
TEST(ApplyBlock, OnCarriedSettings) {
  const std::string longest = std::string(78, 'a');
  const struct {
    const char* name;
    BlockBytes block;
    std::string changes;
  } kCases[] = {
      {"not customized", testing::initial_block(), ""},
      {"lock, no path", customized_block("srv01", "", 1),
       "\"ServerLock\"=dword:1\n\"ServerDefault\"=\"srv01\"\n\"DocPath\"=-\n"},
      {"path only", customized_block("", "\\\\host\\docs", 2),
       "\"DocPath\"=\"\\\\\\\\host\\\\docs\"\n"},
      {"editable", customized_block("srv01", "d", 0),
       "\"ServerLock\"=-\n\"ServerDefault\"=\"srv01\"\n\"DocPath\"=\"d\"\n"},
      {"hidden", customized_block("srv01", "d", 2),
       "\"ServerDefault\"=\"srv01\"\n\"DocPath\"=\"d\"\n"},
      {"leading spaces", customized_block(" srv01", " d", 1),
       "\"ServerLock\"=dword:1\n\"ServerDefault\"=-\n\"DocPath\"=-\n"},
      {"Latin-1 widened", customized_block("s\xE9rv", "", 1),
       "\"ServerLock\"=dword:1\n\"ServerDefault\"=\"s\xC3\xA9rv\"\n\"DocPath\"=-\n"},
      {"both at 78 bytes", customized_block(longest, longest, 1),
       ("\"ServerLock\"=dword:1\n\"ServerDefault\"=\"" + longest + "\"\n\"DocPath\"=\"" + longest +
        "\"\n")},
      // A damaged copy whose block holds no NUL: the name stops at the block's end.
      {"no NUL in the block", without_nuls(),
       ("\"ServerLock\"=dword:1\n\"ServerDefault\"=\"" + std::string(160, 's') +
        "\"\n\"DocPath\"=-\n")},
  };
  // registry and expected are fresh for every case, and the whole exported text is compared, so an
  // extra, missing or wrongly typed value fails the case.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HostRegistry registry, expected;
    ASSERT_TRUE(testing::apply_changes(registry, kCarried));
    ASSERT_TRUE(testing::apply_changes(expected, std::string(kCarried) + c.changes));
    RegKey key = 0;
    // The key is opened with full access so that apply_block's writes and deletions can take
    // effect.
    ASSERT_EQ(registry.open_key(kHklm, u"V", reg::kKeyAllAccess, &key), 0u);
    apply_block(Block(c.block), registry, key);
    registry.close_key(key);
    EXPECT_EQ(registry.export_text(), expected.export_text());
  }
}

TEST(ApplyBlock, RefusedWritesAreIgnored) {
  HostRegistry registry;
  ASSERT_TRUE(testing::apply_changes(registry, kCarried));
  const std::string before = registry.export_text();
  RegKey key = 0;
  // With a read-only handle every write is refused. apply_block must carry on quietly and leave
  // the exported text exactly as before.
  ASSERT_EQ(registry.open_key(kHklm, u"V", reg::kKeyRead, &key), 0u);
  apply_block(Block(customized_block("srv01", "", 0)), registry, key);
  registry.close_key(key);
  EXPECT_EQ(registry.export_text(), before);
}

}  // namespace
}  // namespace tv
