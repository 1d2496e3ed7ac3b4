/*
 * Tests previous_installation, which only reads the registry. From the table: with no readable
 * Uninstall key it answers false without looking further. A readable uninstall entry answers true,
 * and failing that, the product key two levels below Software answers true. A key that cannot be
 * opened for reading counts as absent. Each case also requires an unchanged hive and no open
 * handles.
 */
#include <gtest/gtest.h>

#include "platform/win_types.h"
#include "registry/registration.h"
#include "tests/unit/registration_fixture.h"

namespace tv {
namespace {

#define UNINSTALL "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\n"
#define LEXOR "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor]\n"
#define TAVRINE "[HKEY_LOCAL_MACHINE\\Software\\Tavrine]\n"
#define CORVELLE "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle]\n"

// A refused uninstall entry falls back to the product key, so the same refusal answers true or
// false depending on that key.
TEST(PreviousInstallation, Table) {
  const struct {
    const char* hive;
    std::u16string_view refused;  // a key that cannot be opened for reading
    bool expected;
  } kCases[] = {
      {"", u"", false},
      {CORVELLE, u"", false},  // no Uninstall key: nothing else is looked at
      {UNINSTALL, u"", false},
      {LEXOR, u"", true},
      {UNINSTALL CORVELLE, u"", true},  // after an uninstall Corvelle remains
      {UNINSTALL TAVRINE, u"", false},
      {UNINSTALL "[HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle\\2.0\\20180316]\n", u"", true},
      {LEXOR CORVELLE, u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor", true},
      {LEXOR TAVRINE, u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexor", false},
      {LEXOR CORVELLE, u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows", false},
      {LEXOR, u"HKEY_LOCAL_MACHINE\\Software", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.hive);
    HostRegistry registry;
    ASSERT_TRUE(testing::apply_changes(registry, c.hive));
    // Only the read right is refused here, so the probe's open of that key fails.
    if (!c.refused.empty()) registry.refuse_access(c.refused, reg::kKeyRead);
    const std::string before = registry.export_text();
    EXPECT_EQ(previous_installation(registry), c.expected);
    // The probe must leave the hive byte-for-byte as it found it.
    EXPECT_EQ(registry.export_text(), before);
    EXPECT_EQ(registry.open_handles(), 0u);
  }
}

// Every key the probe opens is opened for reading only.
TEST(PreviousInstallation, OpensForReadingOnly) {
  HostRegistry registry;
  ASSERT_TRUE(testing::apply_changes(registry, UNINSTALL CORVELLE));
  // Everything but reading is refused on both keys the answer depends on. An open asking for more
  // would fail there and turn the expected true into false.
  registry.refuse_access(u"HKEY_LOCAL_MACHINE\\Software", reg::kKeyAllAccess & ~reg::kKeyRead);
  registry.refuse_access(u"HKEY_LOCAL_MACHINE\\Software\\Tavrine\\Corvelle",
                         reg::kKeyAllAccess & ~reg::kKeyRead);
  EXPECT_TRUE(previous_installation(registry));
}

}  // namespace
}  // namespace tv
